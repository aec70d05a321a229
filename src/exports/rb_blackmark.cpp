// The RB_BlackMark_* exports: black-mark paper handling on and off, how far the printer searches
// for a mark, where printing starts and the cut falls relative to the mark, feeding to the next
// mark and cutting there. Receipt-table commands sent through the handle's KTPosPrinter.
#include "exports/PosCommandExport.h"

using namespace zorvane;
using receipt::Code;

extern "C" {

int RB_BlackMark_EnableBlackMarkMode(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kEnableBlackMark);
}

int RB_BlackMark_DisableBlackMarkMode(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kDisableBlackMark);
}

int RB_BlackMark_SetBlackMarkMaxFindLength(RB_HANDLE handle, int32_t max_length) {
  return SendReceiptCommand(handle, Code::kBlackMarkMaxFindLength, max_length);
}

int RB_BlackMark_FindNextBlackMark(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kFindNextBlackMark);
}

int RB_BlackMark_SetBlackMarkPaperPrintPosition(RB_HANDLE handle, int32_t offset) {
  return SendPosCommand(handle, [&] {
    return receipt::BlackMarkOffsetCommand(receipt::kBlackMarkPrintStart, offset);
  });
}

int RB_BlackMark_SetBlackMarkPaperCutPosition(RB_HANDLE handle, int32_t offset) {
  return SendPosCommand(
      handle, [&] { return receipt::BlackMarkOffsetCommand(receipt::kBlackMarkCut, offset); });
}

int RB_BlackMark_FullCutBlackMarkPaper(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kFullCutBlackMark);
}

int RB_BlackMark_HalfCutBlackMarkPaper(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kHalfCutBlackMark);
}

}  // extern "C"
