/*
 * Holds one library handle and the URI it was opened from, and puts status and writing behind
 * them. Open decides whether the link runs in report mode; Query then asks the printer directly,
 * while Reported reads what the reports left in the library. Both give an unknown state when there
 * is nothing to tell.
 */
#include "PrinterLink.h"

namespace zorvane::cups {
namespace {

constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr uint32_t kQueryTimeoutMs = 2000;
constexpr int32_t kUdpChunk = 1024;  // the printers' datagram size

std::string LastError() {
  const char* text = RB_Library_GetLastErrorText();
  return text != nullptr && *text != '\0' ? text : "no reason given";
}

}  // namespace

bool PrinterLink::Open(const DeviceUri& uri, std::string& error) {
  // Releases the handle of an earlier Open, which would otherwise leak, and clears reportMode_ for
  // the attempts below.
  Close();
  uri_ = uri;
  auto open = [&](int report) -> RB_HANDLE {
    switch (uri.transport) {
      case Transport::kTcp:
        return RB_Port_OpenTcp(nullptr, uri.host.c_str(), uri.port, kConnectTimeoutMs, report);
      case Transport::kUdp:
        return RB_Proto_OpenUdp("0.0.0.0", 0, uri.host.c_str(), uri.port);
      case Transport::kSerial:
        return RB_Port_OpenCom(uri.device.c_str(), uri.baud, 8, RB_COM_PARITY_NONE,
                               RB_COM_STOPBITS_ONE, uri.flow, report);
      case Transport::kParallel:
        return RB_Port_OpenLpt(uri.device.c_str());
      case Transport::kUsb:
        return RB_Port_OpenUsb(uri.device.c_str(), report);
    }
    return nullptr;
  };
  // Up to two attempts, first with reports and then without, so a TCP printer that cannot be
  // reached may cost the connect timeout twice. The UDP and parallel calls take no report flag;
  // ParseDeviceUri refuses status reports for them, which keeps reportMode_ truthful.
  if (uri.statusReport) {
    handle_ = open(1);
    reportMode_ = handle_ != nullptr;
  }
  if (handle_ == nullptr) handle_ = open(0);
  if (handle_ == nullptr) {
    error = LastError();
    return false;
  }
  return true;
}

void PrinterLink::Close() {
  if (handle_ != nullptr) RB_Port_Close(handle_);
  handle_ = nullptr;
  reportMode_ = false;
}

bool PrinterLink::IsOpen() const {
  return handle_ != nullptr && RB_Port_IsOpened(handle_) == 1;
}

PrinterState PrinterLink::Query() {
  if (handle_ == nullptr || uri_.transport == Transport::kUdp ||
      uri_.transport == Transport::kParallel) {
    // An unknown state has no reasons, so its CanPrint is true; look at `known` to tell it from a
    // ready printer.
    return PrinterState();  // nothing comes back on these
  }
  return StateFromRealTime(RB_Pos_QueryRTStatus(handle_, kQueryTimeoutMs));
}

PrinterState PrinterLink::Reported() const {
  uint64_t error = 0;
  // No null check is needed, because reportMode_ is true only while handle_ is set.
  if (!reportMode_ || RB_Printer_GetPrinterStatusInfo(handle_, &error, nullptr, nullptr) != 1) {
    return PrinterState();
  }
  return StateFromErrorStatus(error);
}

// Call after a successful Open. The timeout applies to each port write, not to the whole transfer,
// and a false return may come after part of the data has gone out, so sending it all again would
// repeat that part.
bool PrinterLink::WriteAll(const uint8_t* data, size_t length, uint32_t timeoutMs) {
  while (length > 0) {
    int32_t step = length > (1u << 20) ? (1 << 20) : static_cast<int32_t>(length);
    // 2500 bytes over UDP leave as 1024, 1024 and 452 when each write takes all it is offered.
    if (uri_.transport == Transport::kUdp && step > kUdpChunk) step = kUdpChunk;
    const int32_t n = RB_Port_Write(handle_, data, step, timeoutMs);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace zorvane::cups
