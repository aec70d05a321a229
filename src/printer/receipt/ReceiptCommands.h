// The receipt printer's short commands (ESC/POS style): a fixed prefix and at most one
// parameter, kept in one table, plus the few that take several parameters. One-byte parameters
// are the argument's low byte; two-byte ones are little-endian.
#pragma once

#include <cstdint>

#include "printer/CommandBytes.h"
#include "printer/KTPosLayoutSettings.h"

namespace zorvane::receipt {

enum class Code {
  // No parameter.
  kReset,
  kSelfTestPage,
  kSingleByteMode,
  kMultiByteMode,
  kFullCut,
  kHalfCut,
  kFeedAndHalfCut,
  kSelectPageMode,
  kExitPageMode,
  kPrintPage,
  kClearPage,
  kEnableBlackMark,
  kDisableBlackMark,
  kFindNextBlackMark,
  kFullCutBlackMark,
  kHalfCutBlackMark,
  kClearPrinterBuffer,
  // One byte.
  kAlignment,
  kBold,
  kUnderline,
  kMultiByteUnderline,
  kRotate,
  kUpsideDown,
  kWhiteOnBlack,
  kLineHeight,
  kAsciiFont,
  kAsciiCharRightSpacing,
  kMultiByteEncoding,
  kCharacterSet,
  kCodepage,
  kDensity,
  kFeedLines,
  kFeedDots,  // counts above 255 go out as 255
  kBarcodeUnitWidth,
  kBarcodeHeight,
  kBarcodeReadableTextPosition,
  kBarcodeReadableTextFontType,
  // Two bytes.
  kHorizontalAbsolutePosition,
  kHorizontalRelativePosition,  // negative offsets as 16-bit two's complement
  kVerticalAbsolutePosition,
  kVerticalRelativePosition,
  kPrintAreaLeftMargin,
  kPrintAreaWidth,
  kPrintSpeed,
  kBlackMarkMaxFindLength,
};

// The command for `code` with `value` as its parameter (ignored by codes without one).
Command Build(Code code, int32_t value = 0);

// The layout setting a code's argument is remembered in once the command went out; null for
// codes the layout does not depend on.
int32_t KTPosLayoutSettings::*RememberedSetting(Code code);

// 1D 21 n: width multiple in bits 4 to 6, height multiple in bits 0 to 2.
Command TextScaleCommand(int32_t widthScale, int32_t heightScale);
// 1C 53 l r.
Command KanjiCharSpacingCommand(int32_t leftSpacing, int32_t rightSpacing);
// 1D 50 x y.
Command MovementUnitCommand(int32_t horizontalUnit, int32_t verticalUnit);
// 1B 70 m t1 t2.
Command KickOutDrawerCommand(int32_t drawer, int32_t onTime, int32_t offTime);
// 1B 42 n t: the duration in units of 100 ms, the fraction dropped.
Command BeepCommand(int32_t count, int32_t durationMs);
// 1D 28 46 04 00 a m nL nH: m is 00 with n the offset when it is 0 or more, 01 with n the
// offset's magnitude (kept to 16 bits) when it is negative. `adjustment` 1 moves where printing
// starts, 2 where the cut falls.
inline constexpr uint8_t kBlackMarkPrintStart = 0x01;
inline constexpr uint8_t kBlackMarkCut = 0x02;
Command BlackMarkOffsetCommand(uint8_t adjustment, int32_t offset);
// 10 05 01 followed by zero bytes to 64 bytes in all.
Command ClearPrinterErrorCommand();

}  // namespace zorvane::receipt
