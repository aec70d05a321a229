/*
 * Fails each open after resetting the state flags, and answers the packet-time queries with an
 * empty result. For SPP, the name-only and UTF-16 forms both end in the virtual narrow OpenSpp, so
 * overriding that one changes all three.
 */
#include "io/KTWirelessIO.h"

#include <string>

#include "util/text.h"

namespace zorvane {

bool KTBtSppBaseIO::Open(const char* name) {
  return OpenSpp(name, kSerialPortServiceUuid);
}

bool KTBtSppBaseIO::OpenSpp(const char* /*address*/, const char* /*serviceUuid*/) {
  ResetStateFlags();
  return false;
}

bool KTBtSppBaseIO::OpenSpp(const char16_t* address, const char16_t* serviceUuid) {
  std::string narrowAddress;
  std::string narrowUuid;
  const bool converted =
      WideToNarrow(address, narrowAddress) && WideToNarrow(serviceUuid, narrowUuid);
  // Both arguments become null when either conversion fails: a good address with an unusable
  // service identifier is dropped too, so the callee never gets half a pair. The call is still
  // made, which resets the flags.
  return OpenSpp(converted ? narrowAddress.c_str() : nullptr,
                 converted ? narrowUuid.c_str() : nullptr);
}

bool KTBleBaseIO::OpenBle(const char* /*address*/) {
  ResetStateFlags();
  return false;
}

void KTBleBaseIO::SetConnectionParameters(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/,
                                          int32_t /*d*/) {}

bool KTBleProtoV2IO::OpenBle(const char* /*address*/) {
  ResetStateFlags();
  return false;
}

void KTBleProtoV2IO::ClearPacketSendTimesList() {}

int32_t KTBleProtoV2IO::GetPacketSendTimesListLength() {
  return 0;
}

int32_t KTBleProtoV2IO::GetPacketSendTimesListValue(uint64_t* /*values*/, int32_t /*count*/) {
  return 0;
}

bool KTBleProtoV3IO::OpenBle(const char* /*address*/) {
  ResetStateFlags();
  return false;
}

}  // namespace zorvane
