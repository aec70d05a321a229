// The RB_Printer_* exports: the values of the status store, the firmware identification, the
// label position adjustment and two control commands.
#include <cstring>
#include <string>
#include <vector>

#include "exports/PosCommandExport.h"
#include "printer/label/LabelCommands.h"

using namespace zorvane;

namespace {

// Reads and adjusts what is known about the printer behind a handle. The status getters take one
// snapshot of the handle's status store and copy fields from it through this helper, which skips
// null outputs so that callers can ask for only the values they want. The firmware text comes from
// the receiver instead, and the adjustment setter and the two clear calls send commands. T is
// deduced from both arguments, so pointer and value must have exactly the same type.
template <typename T>
void Store(T* out, T value) {
  if (out != nullptr) *out = value;
}

}  // namespace

extern "C" {

int RB_Printer_GetPrinterStatusInfo(RB_HANDLE handle, uint64_t* error_status, uint64_t* info_status,
                                    uint64_t* status_time) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    // One snapshot serves all outputs, so the values of a call come from the same copy. Separate
    // getter calls take separate snapshots and may straddle an update.
    const PrinterStatusValues v = h.Status().Snapshot();
    Store(error_status, v.errorStatus);
    Store(info_status, v.infoStatus);
    Store(status_time, v.statusTimeMs);
    return 1;
  });
}

int RB_Printer_GetPrinterReceivedInfo(RB_HANDLE handle, uint32_t* received_count,
                                      uint64_t* received_time) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const PrinterStatusValues v = h.Status().Snapshot();
    Store(received_count, v.receivedCount);
    Store(received_time, v.receivedTimeMs);
    return 1;
  });
}

int RB_Printer_GetPrinterPrintedInfo(RB_HANDLE handle, uint32_t* printed_count,
                                     uint64_t* printed_time) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const PrinterStatusValues v = h.Status().Snapshot();
    Store(printed_count, v.printedCount);
    Store(printed_time, v.printedTimeMs);
    return 1;
  });
}

int RB_Printer_GetPrinterResolutionInfo(RB_HANDLE handle, uint32_t* resolution1,
                                        uint32_t* resolution2, uint32_t* dots_per_mm) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const PrinterStatusValues v = h.Status().Snapshot();
    // The braces convert the field to uint32_t to match the output pointer, as Store requires, and
    // would reject a narrowing conversion at compile time.
    Store(resolution1, uint32_t{v.resolution1});
    Store(resolution2, uint32_t{v.resolution2});
    Store(dots_per_mm, uint32_t{v.dotsPerMm});
    return 1;
  });
}

int RB_Printer_GetPrinterFirmwareVersion(RB_HANDLE handle, char* buffer, int32_t buffer_size,
                                         int32_t* required_size) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const std::string text = h.Receiver().IdentificationText();
    // Counts the terminator and is reported even without a buffer, so a caller can ask for the
    // size first: "ABC" gives 4.
    Store(required_size, static_cast<int32_t>(text.size() + 1));
    if (buffer != nullptr && buffer_size > 0) {
      // Room is kept for the terminator: a 5-character text and a 4-byte buffer copy 3 characters
      // and put the NUL at index 3. The test for a positive size matters, because 0 - 1 in size_t
      // would wrap to a huge number.
      const size_t copied = std::min(text.size(), static_cast<size_t>(buffer_size) - 1);
      std::memcpy(buffer, text.data(), copied);
      buffer[copied] = '\0';
    }
    // A shortened text still counts as success; a caller detects it by comparing the required size
    // with its buffer size.
    return 1;
  });
}

int RB_Printer_GetPrinterLabelPositionAdjustmentInfo(RB_HANDLE handle, double* adjustment1,
                                                     double* adjustment2,
                                                     uint64_t* adjustment_time) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const PrinterStatusValues v = h.Status().Snapshot();
    if (v.dotsPerMm == 0)
      return Failed(0, "the printer has not reported its resolution yet", ErrorCode::kNoAnswer);
    Store(adjustment1, static_cast<double>(v.labelAdjustment1) / v.dotsPerMm);
    Store(adjustment2, static_cast<double>(v.labelAdjustment2) / v.dotsPerMm);
    Store(adjustment_time, v.labelAdjustmentTimeMs);
    return 1;
  });
}

int RB_Printer_SetPrinterLabelPositionAdjustmentInfo(RB_HANDLE handle, double adjustment1,
                                                     double adjustment2) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const uint8_t dotsPerMm = h.Status().Snapshot().dotsPerMm;
    return Outcome(h.LabelPrinter().SendCommand(label::PositionAdjustmentCommand(
                       label::AdjustmentDots(adjustment1, dotsPerMm),
                       label::AdjustmentDots(adjustment2, dotsPerMm))),
                   kCommandNotSent, ErrorCode::kWriteFailed);
  });
}

int RB_Printer_ClearPrinterBuffer(RB_HANDLE handle) {
  return SendReceiptCommand(handle, receipt::Code::kClearPrinterBuffer);
}

int RB_Printer_ClearPrinterError(RB_HANDLE handle) {
  return SendPosCommand(handle, [] { return receipt::ClearPrinterErrorCommand(); });
}

}  // extern "C"
