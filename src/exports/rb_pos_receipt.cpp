// The RB_Pos_* exports that send one short, fixed command: plain text, text formatting,
// character sets, print positions and area, density and speed, feeding, cutting, the cash
// drawer, the buzzer, the self-test page, reset, and the barcode settings. The commands are the
// receipt table's (printer/receipt); the settings setters remember the full argument.
#include <string_view>

#include "exports/PosCommandExport.h"

using namespace zorvane;
using receipt::Code;

extern "C" {

// Turns each call into one operation on the handle's receipt printer, by one of three routes. Raw
// text, and settings that need the printer object or the handle's layout, run inside PosOperation.
// Commands computed from several arguments are built by a lambda given to SendPosCommand. The rest
// name an entry of the command table and pass at most one number to SendReceiptCommand, so for
// those the code chosen here is the whole difference between two exports.
int RB_Pos_PrintText(RB_HANDLE handle, const char* text) {
  // Must come before the string_view is made, because building one from a null pointer is
  // undefined. The text is measured up to its first NUL, so data with zero bytes in it has to go
  // through RB_Pos_PrintTextInBytes.
  if (text == nullptr) return Refused(0, "text is null");
  return PosOperation(
      handle, [&](KTPortHandle& h) { return h.PosPrinter().SendCommand(std::string_view(text)); });
}

// The length is explicit, so zero bytes inside the data are sent like others. A null pointer is
// refused even with length 0, while a valid pointer with length 0 passes this check.
int RB_Pos_PrintTextInBytes(RB_HANDLE handle, const void* data, int32_t length) {
  if (data == nullptr || length < 0) return Refused(0, "data is null or its length negative");
  return PosOperation(handle, [&](KTPortHandle& h) {
    return h.PosPrinter().SendCommand(static_cast<const uint8_t*>(data), length);
  });
}

// Works on the printer object instead of sending a table code directly, but unlike the scale and
// spacing setters it does not need the layout.
int RB_Pos_SetTextUnderline(RB_HANDLE handle, int32_t underline) {
  return PosOperation(
      handle, [&](KTPortHandle& h) { return receipt::SetUnderline(h.PosPrinter(), underline); });
}

// The handle's layout is passed along with the printer, so this setting involves state kept on the
// handle and not just the bytes sent. Replacing the call with a plain send would bypass that
// state.
int RB_Pos_SetTextScale(RB_HANDLE handle, int32_t width_scale, int32_t height_scale) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return receipt::SetTextScale(h.PosPrinter(), h.Layout(), width_scale, height_scale);
  });
}

// Uses the same layout object as RB_Pos_SetTextScale, so a change to how either one treats the
// layout has to take the other into account.
int RB_Pos_SetKanjiTextCharSpacing(RB_HANDLE handle, int32_t left_spacing, int32_t right_spacing) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return receipt::SetKanjiCharSpacing(h.PosPrinter(), h.Layout(), left_spacing, right_spacing);
  });
}

// Both units travel in one command, so a caller who wants to change one must supply the other as
// well.
int RB_Pos_SetMovementUnit(RB_HANDLE handle, int32_t horizontal_unit, int32_t vertical_unit) {
  return SendPosCommand(
      handle, [&] { return receipt::MovementUnitCommand(horizontal_unit, vertical_unit); });
}

// The lambda captures the arguments by reference, which is fine because it is used only while this
// call is running. The times are handed to the builder unconverted.
int RB_Pos_KickOutDrawer(RB_HANDLE handle, int32_t drawer, int32_t on_time, int32_t off_time) {
  return SendPosCommand(handle,
                        [&] { return receipt::KickOutDrawerCommand(drawer, on_time, off_time); });
}

int RB_Pos_Beep(RB_HANDLE handle, int32_t count, int32_t duration_ms) {
  return SendPosCommand(handle, [&] { return receipt::BeepCommand(count, duration_ms); });
}

// This and the following exports without a value send a table entry that takes no argument.
int RB_Pos_ResetPrinter(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kReset);
}

int RB_Pos_PrintSelfTestPage(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kSelfTestPage);
}

int RB_Pos_SetSingleByteMode(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kSingleByteMode);
}

int RB_Pos_SetMultiByteMode(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kMultiByteMode);
}

int RB_Pos_FullCutPaper(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kFullCut);
}

// Sends a different code from RB_Pos_FeedAndHalfCutPaper; no feed is added here, so a caller who
// needs the paper moved first must ask for it or use the other export.
int RB_Pos_HalfCutPaper(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kHalfCut);
}

int RB_Pos_FeedAndHalfCutPaper(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kFeedAndHalfCut);
}

// From here on each setter forwards its number as it stands. No range check is made at this level,
// so limits on a value belong with the table entry and not in the export.
int RB_Pos_SetAlignment(RB_HANDLE handle, int32_t alignment) {
  return SendReceiptCommand(handle, Code::kAlignment, alignment);
}

int RB_Pos_SetTextBold(RB_HANDLE handle, int32_t bold) {
  return SendReceiptCommand(handle, Code::kBold, bold);
}

int RB_Pos_SetTextRotate(RB_HANDLE handle, int32_t rotate) {
  return SendReceiptCommand(handle, Code::kRotate, rotate);
}

int RB_Pos_SetTextUpsideDown(RB_HANDLE handle, int32_t upside_down) {
  return SendReceiptCommand(handle, Code::kUpsideDown, upside_down);
}

int RB_Pos_SetTextWhiteOnBlack(RB_HANDLE handle, int32_t white_on_black) {
  return SendReceiptCommand(handle, Code::kWhiteOnBlack, white_on_black);
}

int RB_Pos_SetTextLineHeight(RB_HANDLE handle, int32_t line_height) {
  return SendReceiptCommand(handle, Code::kLineHeight, line_height);
}

int RB_Pos_SetAsciiTextFontType(RB_HANDLE handle, int32_t font_type) {
  return SendReceiptCommand(handle, Code::kAsciiFont, font_type);
}

int RB_Pos_SetAsciiTextCharRightSpacing(RB_HANDLE handle, int32_t right_spacing) {
  return SendReceiptCommand(handle, Code::kAsciiCharRightSpacing, right_spacing);
}

int RB_Pos_SetMultiByteEncoding(RB_HANDLE handle, int32_t encoding) {
  return SendReceiptCommand(handle, Code::kMultiByteEncoding, encoding);
}

int RB_Pos_SetCharacterSet(RB_HANDLE handle, int32_t character_set) {
  return SendReceiptCommand(handle, Code::kCharacterSet, character_set);
}

int RB_Pos_SetCharacterCodepage(RB_HANDLE handle, int32_t code_page) {
  return SendReceiptCommand(handle, Code::kCodepage, code_page);
}

// Absolute and relative positions have separate codes for each axis. Mixing them up still
// compiles, since all of them take one int32_t.
int RB_Pos_SetHorizontalAbsolutePrintPosition(RB_HANDLE handle, int32_t position) {
  return SendReceiptCommand(handle, Code::kHorizontalAbsolutePosition, position);
}

// The offset is signed and is forwarded with its sign, so a negative number reaches the command
// code unchanged.
int RB_Pos_SetHorizontalRelativePrintPosition(RB_HANDLE handle, int32_t offset) {
  return SendReceiptCommand(handle, Code::kHorizontalRelativePosition, offset);
}

int RB_Pos_SetVerticalAbsolutePrintPosition(RB_HANDLE handle, int32_t position) {
  return SendReceiptCommand(handle, Code::kVerticalAbsolutePosition, position);
}

int RB_Pos_SetVerticalRelativePrintPosition(RB_HANDLE handle, int32_t offset) {
  return SendReceiptCommand(handle, Code::kVerticalRelativePosition, offset);
}

int RB_Pos_SetPrintAreaLeftMargin(RB_HANDLE handle, int32_t left_margin) {
  return SendReceiptCommand(handle, Code::kPrintAreaLeftMargin, left_margin);
}

int RB_Pos_SetPrintAreaWidth(RB_HANDLE handle, int32_t width) {
  return SendReceiptCommand(handle, Code::kPrintAreaWidth, width);
}

int RB_Pos_SetPrintDensity(RB_HANDLE handle, int32_t density) {
  return SendReceiptCommand(handle, Code::kDensity, density);
}

int RB_Pos_SetPrintSpeed(RB_HANDLE handle, int32_t speed) {
  return SendReceiptCommand(handle, Code::kPrintSpeed, speed);
}

// Lines and dots are separate codes, not one code with a scaled number, so no conversion between
// the two takes place here.
int RB_Pos_FeedLine(RB_HANDLE handle, int32_t lines) {
  return SendReceiptCommand(handle, Code::kFeedLines, lines);
}

int RB_Pos_FeedDot(RB_HANDLE handle, int32_t dots) {
  return SendReceiptCommand(handle, Code::kFeedDots, dots);
}

// The barcode settings are sent on their own, apart from the barcode data, so they have to be
// called before the barcode they are meant for.
int RB_Pos_SetBarcodeUnitWidth(RB_HANDLE handle, int32_t unit_width) {
  return SendReceiptCommand(handle, Code::kBarcodeUnitWidth, unit_width);
}

int RB_Pos_SetBarcodeHeight(RB_HANDLE handle, int32_t height) {
  return SendReceiptCommand(handle, Code::kBarcodeHeight, height);
}

int RB_Pos_SetBarcodeReadableTextPosition(RB_HANDLE handle, int32_t position) {
  return SendReceiptCommand(handle, Code::kBarcodeReadableTextPosition, position);
}

int RB_Pos_SetBarcodeReadableTextFontType(RB_HANDLE handle, int32_t font_type) {
  return SendReceiptCommand(handle, Code::kBarcodeReadableTextFontType, font_type);
}

}  // extern "C"
