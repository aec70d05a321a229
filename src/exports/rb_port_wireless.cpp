// The Bluetooth, Bluetooth LE and Wi-Fi Direct exports. This platform has none of these
// transports: every open fails at once (announced like any failed open), every listing is
// empty and leaves the caller's buffer untouched.
#include "exports/ExportGuard.h"
#include "handle/PortOpeners.h"
#include "io/KTWirelessIO.h"

using namespace zorvane;

namespace {

// Opens go through an opener object and OpenAndAnnounce, as for other ports, while the packet
// send-time calls first ask the handle for its port as a KTBleProtoV2IO and fail with this message
// when it is not one. The listing and Wi-Fi Direct calls take no handle and answer with constants.
constexpr char kNotBleProtoV2[] = "the handle is not a Bluetooth LE protocol-2 port";

}  // namespace

extern "C" {

RB_HANDLE RB_Port_OpenBtSpp(const char* address, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(address, BtSppPortOpener(address), status_report_mode);
  });
}

RB_HANDLE RB_Port_OpenBtBle(const char* address, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(address, BtBlePortOpener(address), status_report_mode);
  });
}

RB_HANDLE RB_Port_OpenBtBleProtoV2(const char* address, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(address, BleProtoV2PortOpener(address), status_report_mode);
  });
}

RB_HANDLE RB_Port_OpenBtBleProtoV3(const char* address, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(address, BleProtoV3PortOpener(address), status_report_mode);
  });
}

int RB_Port_ClearBtBleProtoV2PacketSendTimesList(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    auto* port = h.PortAs<KTBleProtoV2IO>();
    if (port == nullptr) return Failed(0, kNotBleProtoV2, ErrorCode::kNotSupported);
    port->ClearPacketSendTimesList();
    return 1;
  });
}

int32_t RB_Port_GetBtBleProtoV2PacketSendTimesListLength(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    auto* port = h.PortAs<KTBleProtoV2IO>();
    return port != nullptr ? port->GetPacketSendTimesListLength()
                           : Failed(0, kNotBleProtoV2, ErrorCode::kNotSupported);
  });
}

int32_t RB_Port_GetBtBleProtoV2PacketSendTimesListValue(RB_HANDLE handle, uint64_t* values,
                                                        int32_t count) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    auto* port = h.PortAs<KTBleProtoV2IO>();
    return port != nullptr ? port->GetPacketSendTimesListValue(values, count)
                           : Failed(0, kNotBleProtoV2, ErrorCode::kNotSupported);
  });
}

int32_t RB_Port_EnumBtDevice(char* /*name_list*/, int32_t /*list_size*/, int32_t* /*needed_size*/) {
  last_error::Clear();  // listing nothing is no failure
  return 0;
}

int32_t RB_Port_EnumBleDevice(char* /*name_list*/, int32_t /*list_size*/,
                              int32_t* /*needed_size*/) {
  last_error::Clear();  // listing nothing is no failure
  return 0;
}

int32_t RB_Port_EnumWiFiP2PDevice(char* /*name_list*/, int32_t /*list_size*/,
                                  int32_t* /*needed_size*/) {
  last_error::Clear();  // listing nothing is no failure
  return 0;
}

int RB_Port_WiFiP2P_Connect(const char* /*device_address*/, uint32_t /*timeout*/) {
  return Refused(0, "Wi-Fi Direct is not available on this platform", ErrorCode::kNotSupported);
}

int RB_Port_WiFiP2P_IsConnected(void) {
  last_error::Clear();
  return 0;
}

void RB_Port_WiFiP2P_Disconnect(void) {
  last_error::Clear();
}

}  // extern "C"
