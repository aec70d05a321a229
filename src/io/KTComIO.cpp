/*
 * Works out serial write time-outs and supplies the base behaviour of the serial port class. The
 * short open and the UTF-16 open both end in the virtual open with line settings, so an override
 * of that one serves all three; here it only clears the state flags and fails.
 */
#include "io/KTComIO.h"

#include <algorithm>
#include <string>

#include "util/text.h"

namespace zorvane {

uint32_t KTComIO::WriteMsPerByte(int32_t baudrate) {
  if (baudrate < 0) baudrate = 0;
  // The inner 1 keeps the divisor above zero and the outer 1 keeps the allowance at 1 ms or more:
  // 9600 baud gives 1000 / 961 + 1 = 2 ms, 0 baud gives 1001 ms.
  return 1000u / (static_cast<uint32_t>(baudrate) / 10u + 1u) + 1u;
}

uint32_t KTComIO::WriteTimeoutMs(uint32_t msPerByte, int32_t length, uint32_t callerTimeoutMs) {
  // Computed in 64 bits so that a long write at a slow rate cannot wrap: 100 bytes at 2 ms give
  // 2200.
  const uint64_t own = kWriteTimeoutConstantMs + static_cast<uint64_t>(msPerByte) *
                                                     static_cast<uint64_t>(std::max(length, 0));
  return static_cast<uint32_t>(std::min<uint64_t>(own, callerTimeoutMs));
}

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
    // A name that cannot be converted still goes through the virtual open, as null, so the flags
    // are reset.
    return Open(static_cast<const char*>(nullptr), baudrate, dataBits, parity, stopBits,
                flowControl);
  }
  return Open(name.c_str(), baudrate, dataBits, parity, stopBits, flowControl);
}

bool KTComIO::SetBaudrate(int32_t /*baudrate*/) {
  return false;
}

}  // namespace zorvane
