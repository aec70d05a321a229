/*
 * Keeps one library port handle and a queue of bytes the port has not yet taken. WriteAll adds to
 * the queue and Send drains it from the front, in short waits that let it notice a stop request or
 * the deadline. A job runs Open, WriteAll as often as needed, Finish, then Close; Close sends
 * nothing itself, so bytes held back on USB go out only through Finish. An error from a write
 * stays until the next Open and makes Close return false even if the port closes well.
 */
#include "PrinterLink.h"

#include <algorithm>
#include <chrono>

namespace zorvane::cups {
namespace {

constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr uint32_t kQueryTimeoutMs = 2000;
constexpr int32_t kUdpChunk = 1024;  // the printers' datagram size
constexpr size_t kUsbBlock = 64;     // the library pads USB writes to this
constexpr size_t kLargestStep = 1 << 20;
// The longest single wait inside a write, so that a stop request is seen within it.
constexpr uint32_t kStepWaitMs = 200;

std::string LastError() {
  const char* text = RB_Library_GetLastErrorText();
  return text != nullptr && *text != '\0' ? text : "no reason given";
}

// Steady clock, so that setting the system time cannot stretch or cut a deadline.
uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

bool PrinterLink::Open(const DeviceUri& uri, std::string& error) {
  // Close can set error_, so the old link goes before the fields are reset.
  Close();
  uri_ = uri;
  pending_.clear();
  sent_ = 0;
  stopped_ = false;
  error_.clear();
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
  if (uri.statusReport) {
    handle_ = open(1);
    reportMode_ = handle_ != nullptr;
  }
  // A TCP connect that fails with reports is thus tried twice, each time with its own 5000 ms.
  if (handle_ == nullptr) handle_ = open(0);
  if (handle_ == nullptr) {
    error = LastError();
    return false;
  }
  return true;
}

bool PrinterLink::Close() {
  if (handle_ == nullptr) return error_.empty();
  const bool closed = RB_Port_Close(handle_) == 1;
  if (!closed && error_.empty()) error_ = LastError();
  handle_ = nullptr;
  reportMode_ = false;
  return closed && error_.empty();
}

bool PrinterLink::IsOpen() const {
  return handle_ != nullptr && RB_Port_IsOpened(handle_) == 1;
}

PrinterState PrinterLink::Query() {
  if (handle_ == nullptr || !uri_.statusReport || uri_.transport == Transport::kUdp ||
      uri_.transport == Transport::kParallel) {
    return PrinterState();  // not asked, or nothing comes back on these
  }
  return StateFromRealTime(RB_Pos_QueryRTStatus(handle_, kQueryTimeoutMs));
}

PrinterState PrinterLink::Reported() const {
  uint64_t error = 0;
  // reportMode_ is true only while handle_ is set, so this test also keeps a null handle from the
  // library.
  if (!reportMode_ || RB_Printer_GetPrinterStatusInfo(handle_, &error, nullptr, nullptr) != 1) {
    return PrinterState();
  }
  return StateFromErrorStatus(error);
}

bool PrinterLink::Send(uint64_t deadlineMs, const StopTest& stop, bool toTheEnd) {
  if (handle_ == nullptr) {
    if (error_.empty()) error_ = "the printer is not open";
    return false;
  }
  const bool usb = uri_.transport == Transport::kUsb;
  while (!pending_.empty()) {
    size_t step = std::min(pending_.size(), kLargestStep);
    if (uri_.transport == Transport::kUdp) step = std::min<size_t>(step, kUdpChunk);
    // USB: whole blocks only, so that no padding lands inside the job.
    if (usb && !toTheEnd) step = step / kUsbBlock * kUsbBlock;
    // Fewer than 64 bytes are left: of 150 pending, 128 go out and 22 wait here, which counts as
    // success.
    if (step == 0) return true;
    if (stop && stop()) {
      stopped_ = true;
      error_ = "stopped";
      return false;
    }
    const uint64_t now = NowMs();
    // Tested before the subtraction below, which would wrap once the deadline has passed.
    if (now >= deadlineMs) {
      error_ = "the printer took no more data within the write time-out (" + std::to_string(sent_) +
               " bytes sent)";
      return false;
    }
    const auto wait = static_cast<uint32_t>(std::min<uint64_t>(deadlineMs - now, kStepWaitMs));
    // The port may take only part, or nothing: 0 is no error and the loop tries again until the
    // deadline.
    const int32_t n = RB_Port_Write(handle_, pending_.data(), static_cast<int32_t>(step), wait);
    if (n < 0) {
      error_ = LastError();
      return false;
    }
    pending_.erase(0, static_cast<size_t>(n));
    sent_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool PrinterLink::WriteAll(const uint8_t* data, size_t length, uint32_t timeoutMs,
                           const StopTest& stop) {
  // Queued before sending, so after a failure the unsent bytes are still here and go first in the
  // next call; a caller that hands them in again would queue them twice.
  pending_.append(reinterpret_cast<const char*>(data), length);
  return Send(NowMs() + timeoutMs, stop, false);
}

bool PrinterLink::Finish(uint32_t timeoutMs, const StopTest& stop) {
  return Send(NowMs() + timeoutMs, stop, true);
}

}  // namespace zorvane::cups
