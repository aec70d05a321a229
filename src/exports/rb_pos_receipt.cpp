// The RB_Pos_* exports that send one short, fixed command: plain text, text formatting,
// character sets, print positions and area, density and speed, feeding, cutting, the cash
// drawer, the buzzer, the self-test page, reset, and the barcode settings. One-byte parameters
// are the argument's low byte; the settings setters remember the full argument.
#include <string_view>

#include "exports/PosCommandExport.h"

using namespace zorvane;

namespace {

// A command of fixed bytes followed by the low byte of `value`.
Command WithByte(Command prefix, int32_t value) {
  prefix.push_back(LowByte(value));
  return prefix;
}

// A command of fixed bytes followed by `value` as 16-bit little-endian.
Command WithLE16(Command prefix, int32_t value) {
  AppendLE16(prefix, value);
  return prefix;
}

// Relative offsets travel as 16-bit two's complement: a negative offset is raised by 65536
// first (-1 becomes FF FF).
int32_t RelativeOffset(int32_t offset) {
  return offset < 0 ? offset + 65536 : offset;
}

}  // namespace

extern "C" {

int RB_Pos_PrintText(RB_HANDLE handle, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return h.PosPrinter().SendCommand(std::string_view(text)) ? 1 : 0;
  });
}

int RB_Pos_PrintTextInBytes(RB_HANDLE handle, const void* data, int32_t length) {
  if (data == nullptr || length < 0) return Refused(0, "data is null or its length negative");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return h.PosPrinter().SendCommand(static_cast<const uint8_t*>(data), length) ? 1 : 0;
  });
}

int RB_Pos_ResetPrinter(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1B, 0x40});
}

int RB_Pos_PrintSelfTestPage(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x12, 0x54});
}

int RB_Pos_SetAlignment(RB_HANDLE handle, int32_t alignment) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x61}, alignment); });
}

int RB_Pos_SetTextBold(RB_HANDLE handle, int32_t bold) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x45}, bold); });
}

// Two commands (single-byte and multi-byte underline), two writes. Both are always sent; the
// export succeeds only when both were accepted completely.
int RB_Pos_SetTextUnderline(RB_HANDLE handle, int32_t underline) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const bool singleByteSent = h.PosPrinter().SendCommand(WithByte({0x1B, 0x2D}, underline));
    const bool multiByteSent = h.PosPrinter().SendCommand(WithByte({0x1C, 0x2D}, underline));
    return singleByteSent && multiByteSent ? 1 : 0;
  });
}

// The scale byte: width multiple in bits 4 to 6, height multiple in bits 0 to 2.
int RB_Pos_SetTextScale(RB_HANDLE handle, int32_t width_scale, int32_t height_scale) {
  return SendPosCommand(
      handle,
      [&] {
        const auto scale = static_cast<uint8_t>(((static_cast<uint32_t>(width_scale) & 7u) << 4) |
                                                (static_cast<uint32_t>(height_scale) & 7u));
        return Command{0x1D, 0x21, scale};
      },
      [&](KTPosLayoutSettings& layout) {
        layout.textWidthScale = width_scale;
        layout.textHeightScale = height_scale;
      });
}

int RB_Pos_SetTextRotate(RB_HANDLE handle, int32_t rotate) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x56}, rotate); });
}

int RB_Pos_SetTextUpsideDown(RB_HANDLE handle, int32_t upside_down) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x7B}, upside_down); });
}

int RB_Pos_SetTextWhiteOnBlack(RB_HANDLE handle, int32_t white_on_black) {
  return SendPosCommand(handle, [&] { return WithByte({0x1D, 0x42}, white_on_black); });
}

int RB_Pos_SetTextLineHeight(RB_HANDLE handle, int32_t line_height) {
  return SendPosCommand(
      handle,
      [&] {
        return WithByte({0x1B, 0x33}, line_height);
      },
      [&](KTPosLayoutSettings& layout) { layout.lineHeight = line_height; });
}

int RB_Pos_SetAsciiTextFontType(RB_HANDLE handle, int32_t font_type) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x4D}, font_type); });
}

int RB_Pos_SetAsciiTextCharRightSpacing(RB_HANDLE handle, int32_t right_spacing) {
  return SendPosCommand(
      handle,
      [&] {
        return WithByte({0x1B, 0x20}, right_spacing);
      },
      [&](KTPosLayoutSettings& layout) { layout.asciiCharRightSpacing = right_spacing; });
}

int RB_Pos_SetKanjiTextCharSpacing(RB_HANDLE handle, int32_t left_spacing, int32_t right_spacing) {
  return SendPosCommand(
      handle,
      [&] {
        return Command{0x1C, 0x53, LowByte(left_spacing), LowByte(right_spacing)};
      },
      [&](KTPosLayoutSettings& layout) {
        layout.kanjiCharLeftSpacing = left_spacing;
        layout.kanjiCharRightSpacing = right_spacing;
      });
}

int RB_Pos_SetSingleByteMode(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1C, 0x2E});
}

int RB_Pos_SetMultiByteMode(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1C, 0x26});
}

int RB_Pos_SetMultiByteEncoding(RB_HANDLE handle, int32_t encoding) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x39}, encoding); });
}

int RB_Pos_SetCharacterSet(RB_HANDLE handle, int32_t character_set) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x52}, character_set); });
}

int RB_Pos_SetCharacterCodepage(RB_HANDLE handle, int32_t code_page) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x74}, code_page); });
}

int RB_Pos_SetHorizontalAbsolutePrintPosition(RB_HANDLE handle, int32_t position) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1B, 0x24}, position); });
}

int RB_Pos_SetHorizontalRelativePrintPosition(RB_HANDLE handle, int32_t offset) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1B, 0x5C}, RelativeOffset(offset)); });
}

int RB_Pos_SetVerticalAbsolutePrintPosition(RB_HANDLE handle, int32_t position) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1D, 0x24}, position); });
}

int RB_Pos_SetVerticalRelativePrintPosition(RB_HANDLE handle, int32_t offset) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1D, 0x5C}, RelativeOffset(offset)); });
}

int RB_Pos_SetMovementUnit(RB_HANDLE handle, int32_t horizontal_unit, int32_t vertical_unit) {
  return SendPosCommand(handle, [&] {
    return Command{0x1D, 0x50, LowByte(horizontal_unit), LowByte(vertical_unit)};
  });
}

int RB_Pos_SetPrintAreaLeftMargin(RB_HANDLE handle, int32_t left_margin) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1D, 0x4C}, left_margin); });
}

int RB_Pos_SetPrintAreaWidth(RB_HANDLE handle, int32_t width) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1D, 0x57}, width); });
}

int RB_Pos_SetPrintDensity(RB_HANDLE handle, int32_t density) {
  return SendPosCommand(handle, [&] { return WithByte({0x12, 0x23}, density); });
}

// The command carries its parameter length (2, little-endian) ahead of the speed.
int RB_Pos_SetPrintSpeed(RB_HANDLE handle, int32_t speed) {
  return SendPosCommand(handle, [&] { return WithLE16({0x1F, 0x28, 0x73, 0x02, 0x00}, speed); });
}

int RB_Pos_FeedLine(RB_HANDLE handle, int32_t lines) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x64}, lines); });
}

// Counts above 255 are sent as 255; the comparison is signed, so a negative count wraps.
int RB_Pos_FeedDot(RB_HANDLE handle, int32_t dots) {
  return SendPosCommand(handle, [&] { return WithByte({0x1B, 0x4A}, dots > 255 ? 255 : dots); });
}

int RB_Pos_FullCutPaper(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1B, 0x69});
}

int RB_Pos_HalfCutPaper(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1B, 0x6D});
}

int RB_Pos_FeedAndHalfCutPaper(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1D, 0x56, 0x42, 0x00});
}

int RB_Pos_KickOutDrawer(RB_HANDLE handle, int32_t drawer, int32_t on_time, int32_t off_time) {
  return SendPosCommand(handle, [&] {
    return Command{0x1B, 0x70, LowByte(drawer), LowByte(on_time), LowByte(off_time)};
  });
}

// The duration goes out in units of 100 ms, the fraction dropped.
int RB_Pos_Beep(RB_HANDLE handle, int32_t count, int32_t duration_ms) {
  return SendPosCommand(handle, [&] {
    return Command{0x1B, 0x42, LowByte(count), LowByte(duration_ms / 100)};
  });
}

int RB_Pos_SetBarcodeUnitWidth(RB_HANDLE handle, int32_t unit_width) {
  return SendPosCommand(
      handle,
      [&] {
        return WithByte({0x1D, 0x77}, unit_width);
      },
      [&](KTPosLayoutSettings& layout) { layout.barcodeUnitWidth = unit_width; });
}

int RB_Pos_SetBarcodeHeight(RB_HANDLE handle, int32_t height) {
  return SendPosCommand(
      handle,
      [&] {
        return WithByte({0x1D, 0x68}, height);
      },
      [&](KTPosLayoutSettings& layout) { layout.barcodeHeight = height; });
}

int RB_Pos_SetBarcodeReadableTextPosition(RB_HANDLE handle, int32_t position) {
  return SendPosCommand(
      handle,
      [&] {
        return WithByte({0x1D, 0x48}, position);
      },
      [&](KTPosLayoutSettings& layout) { layout.barcodeReadableTextPosition = position; });
}

int RB_Pos_SetBarcodeReadableTextFontType(RB_HANDLE handle, int32_t font_type) {
  return SendPosCommand(
      handle,
      [&] {
        return WithByte({0x1D, 0x66}, font_type);
      },
      [&](KTPosLayoutSettings& layout) { layout.barcodeReadableTextFontType = font_type; });
}

}  // extern "C"
