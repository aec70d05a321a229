#include "io/KTComIO.h"

#include <string>

#include "util/text.h"

namespace zorvane {

bool KTComIO::Open(const char* name) {
  return Open(name, kDefaultBaudrate, kDefaultDataBits, kComParityNone, kComStopBitsOne,
              kComFlowNone);
}

bool KTComIO::Open(const char* /*name*/, int32_t /*baudrate*/, int32_t /*dataBits*/,
                   int32_t /*parity*/, int32_t /*stopBits*/, int32_t /*flowControl*/) {
  ResetStateFlags();
  return false;
}

bool KTComIO::Open(const char16_t* wideName, int32_t baudrate, int32_t dataBits, int32_t parity,
                   int32_t stopBits, int32_t flowControl) {
  std::string name;
  if (!WideToNarrow(wideName, name)) {
    return Open(static_cast<const char*>(nullptr), baudrate, dataBits, parity, stopBits,
                flowControl);
  }
  return Open(name.c_str(), baudrate, dataBits, parity, stopBits, flowControl);
}

bool KTComIO::SetBaudrate(int32_t /*baudrate*/) {
  return false;
}

}  // namespace zorvane
