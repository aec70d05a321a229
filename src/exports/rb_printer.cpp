// The RB_Printer_* exports: the values of the status store, the firmware identification, the
// label position adjustment and two control commands.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "exports/ExportGuard.h"

using namespace zorvane;

namespace {

template <typename T>
void Store(T* out, T value) {
  if (out != nullptr) *out = value;
}

// An adjustment in millimetres as the one signed byte of dots the printer takes: truncated
// toward zero, then its low byte; values that are not numbers, or absurdly large, send 0.
uint8_t AdjustmentByte(double millimetres, uint8_t dotsPerMm) {
  const double dots = std::trunc(millimetres * dotsPerMm);
  if (!std::isfinite(dots) || std::fabs(dots) > 1e15) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(dots));
}

}  // namespace

extern "C" {

int RB_Printer_GetPrinterStatusInfo(RB_HANDLE handle, uint64_t* error_status, uint64_t* info_status,
                                    uint64_t* status_time) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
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
    Store(required_size, static_cast<int32_t>(text.size() + 1));
    if (buffer != nullptr && buffer_size > 0) {
      const size_t copied = std::min(text.size(), static_cast<size_t>(buffer_size) - 1);
      std::memcpy(buffer, text.data(), copied);
      buffer[copied] = '\0';
    }
    return 1;
  });
}

int RB_Printer_GetPrinterLabelPositionAdjustmentInfo(RB_HANDLE handle, double* adjustment1,
                                                     double* adjustment2,
                                                     uint64_t* adjustment_time) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const PrinterStatusValues v = h.Status().Snapshot();
    if (v.dotsPerMm == 0) return 0;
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
    const uint8_t b6 = AdjustmentByte(adjustment2, dotsPerMm);
    const uint8_t b7 = AdjustmentByte(adjustment1, dotsPerMm);
    const std::vector<uint8_t> command = {
        0x1F, 0x28, 0x4C, 0x04, 0x00, 0x53, b6, b7, static_cast<uint8_t>(0x53 ^ b6 ^ b7)};
    return h.LabelPrinter().SendCommand(command) ? 1 : 0;
  });
}

int RB_Printer_ClearPrinterBuffer(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    return h.PosPrinter().SendCommand({0x10, 0x05, 0xFF, 0x01, 0x02}) ? 1 : 0;
  });
}

int RB_Printer_ClearPrinterError(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    std::vector<uint8_t> command(64, 0x00);
    command[0] = 0x10;
    command[1] = 0x05;
    command[2] = 0x01;
    return h.PosPrinter().SendCommand(command) ? 1 : 0;
  });
}

}  // extern "C"
