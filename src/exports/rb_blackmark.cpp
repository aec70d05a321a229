// The RB_BlackMark_* exports: black-mark paper handling on and off, how far the printer searches
// for a mark, where printing starts and the cut falls relative to the mark, feeding to the next
// mark and cutting there. Fixed commands sent through the handle's KTPosPrinter.
#include "exports/PosCommandExport.h"

using namespace zorvane;

namespace {

// 1D 28 46 04 00 a m nL nH: m is 00 with n the offset when it is 0 or more, 01 with n the
// offset's magnitude (kept to 16 bits) when it is negative.
int SendMarkOffset(RB_HANDLE handle, uint8_t adjustment, int32_t offset) {
  return SendPosCommand(handle, [&] {
    const bool negative = offset < 0;
    const int64_t magnitude = negative ? -static_cast<int64_t>(offset) : offset;
    Command command{0x1D, 0x28, 0x46, 0x04, 0x00, adjustment, negative ? uint8_t{1} : uint8_t{0}};
    AppendLE16(command, static_cast<int32_t>(magnitude & 0xFFFF));
    return command;
  });
}

constexpr uint8_t kPrintStartAdjustment = 0x01;
constexpr uint8_t kCutAdjustment = 0x02;

}  // namespace

extern "C" {

int RB_BlackMark_EnableBlackMarkMode(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x44});
}

int RB_BlackMark_DisableBlackMarkMode(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x66});
}

int RB_BlackMark_SetBlackMarkMaxFindLength(RB_HANDLE handle, int32_t max_length) {
  return SendPosCommand(handle, [&] {
    Command command{0x1F, 0x1B, 0x1F, 0x81, 0x04, 0x05, 0x06};
    AppendLE16(command, max_length);
    return command;
  });
}

int RB_BlackMark_FindNextBlackMark(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1D, 0x0C});
}

int RB_BlackMark_SetBlackMarkPaperPrintPosition(RB_HANDLE handle, int32_t offset) {
  return SendMarkOffset(handle, kPrintStartAdjustment, offset);
}

int RB_BlackMark_SetBlackMarkPaperCutPosition(RB_HANDLE handle, int32_t offset) {
  return SendMarkOffset(handle, kCutAdjustment, offset);
}

int RB_BlackMark_FullCutBlackMarkPaper(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1D, 0x56, 0x00});
}

int RB_BlackMark_HalfCutBlackMarkPaper(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1D, 0x56, 0x01});
}

}  // extern "C"
