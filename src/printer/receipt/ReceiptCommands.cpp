/*
 * Turns command codes and their arguments into the bytes the printer expects; nothing is sent from
 * here. Build finds a code's row in a constant table, copies the fixed prefix and appends the
 * argument in the form the row names. RememberedSetting reads the same row to tell the sender
 * which layout field to update after a successful send. Commands with several parameters have
 * their own builders outside the table. The lookup relies on rows standing in the order of the
 * Code enumerators, which is checked at compile time.
 */
#include "printer/receipt/ReceiptCommands.h"

#include <array>
#include <cstddef>

namespace zorvane::receipt {
namespace {

// How Build encodes the argument after the prefix. A new kind needs its own case there, since the
// switch has no default and would otherwise append nothing.
enum class Parameter { kNone, kByte, kByteAtMost255, kLE16, kRelativeLE16 };

struct Entry {
  Code code;
  // Room for the longest prefix, the eight bytes of the black mark switches; shorter prefixes are
  // filled up with zeros.
  std::array<uint8_t, 8> prefix;
  // The count of real prefix bytes. It cannot be found by trimming zeros, because some prefixes
  // end in one: kFeedAndHalfCut is 1D 56 42 00 with length 4.
  size_t prefixLength;
  Parameter parameter;
  // The layout field that holds this code's argument, or null when layout does not use it. As a
  // pointer to member it names the field without being tied to one settings object.
  int32_t KTPosLayoutSettings::*remembered;
};

// A new code needs a row at the same place as its enumerator. If it becomes the last enumerator,
// the name in TableInCodeOrder's final check has to change with it.
constexpr Entry kTable[] = {
    {Code::kReset, {0x1B, 0x40}, 2, Parameter::kNone, nullptr},
    {Code::kSelfTestPage, {0x12, 0x54}, 2, Parameter::kNone, nullptr},
    {Code::kSingleByteMode, {0x1C, 0x2E}, 2, Parameter::kNone, nullptr},
    {Code::kMultiByteMode, {0x1C, 0x26}, 2, Parameter::kNone, nullptr},
    {Code::kFullCut, {0x1B, 0x69}, 2, Parameter::kNone, nullptr},
    {Code::kHalfCut, {0x1B, 0x6D}, 2, Parameter::kNone, nullptr},
    {Code::kFeedAndHalfCut, {0x1D, 0x56, 0x42, 0x00}, 4, Parameter::kNone, nullptr},
    {Code::kSelectPageMode, {0x1B, 0x4C}, 2, Parameter::kNone, nullptr},
    {Code::kExitPageMode, {0x1B, 0x53}, 2, Parameter::kNone, nullptr},
    {Code::kPrintPage, {0x1B, 0x0C}, 2, Parameter::kNone, nullptr},
    {Code::kClearPage, {0x18}, 1, Parameter::kNone, nullptr},
    {Code::kEnableBlackMark,
     {0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x44},
     8,
     Parameter::kNone,
     nullptr},
    {Code::kDisableBlackMark,
     {0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x66},
     8,
     Parameter::kNone,
     nullptr},
    {Code::kFindNextBlackMark, {0x1D, 0x0C}, 2, Parameter::kNone, nullptr},
    {Code::kFullCutBlackMark, {0x1D, 0x56, 0x00}, 3, Parameter::kNone, nullptr},
    {Code::kHalfCutBlackMark, {0x1D, 0x56, 0x01}, 3, Parameter::kNone, nullptr},
    {Code::kClearPrinterBuffer, {0x10, 0x05, 0xFF, 0x01, 0x02}, 5, Parameter::kNone, nullptr},
    {Code::kAlignment, {0x1B, 0x61}, 2, Parameter::kByte, nullptr},
    {Code::kBold, {0x1B, 0x45}, 2, Parameter::kByte, nullptr},
    {Code::kUnderline, {0x1B, 0x2D}, 2, Parameter::kByte, nullptr},
    {Code::kMultiByteUnderline, {0x1C, 0x2D}, 2, Parameter::kByte, nullptr},
    {Code::kRotate, {0x1B, 0x56}, 2, Parameter::kByte, nullptr},
    {Code::kUpsideDown, {0x1B, 0x7B}, 2, Parameter::kByte, nullptr},
    {Code::kWhiteOnBlack, {0x1D, 0x42}, 2, Parameter::kByte, nullptr},
    {Code::kLineHeight, {0x1B, 0x33}, 2, Parameter::kByte, &KTPosLayoutSettings::lineHeight},
    {Code::kAsciiFont, {0x1B, 0x4D}, 2, Parameter::kByte, nullptr},
    {Code::kAsciiCharRightSpacing,
     {0x1B, 0x20},
     2,
     Parameter::kByte,
     &KTPosLayoutSettings::asciiCharRightSpacing},
    {Code::kMultiByteEncoding, {0x1B, 0x39}, 2, Parameter::kByte, nullptr},
    {Code::kCharacterSet, {0x1B, 0x52}, 2, Parameter::kByte, nullptr},
    {Code::kCodepage, {0x1B, 0x74}, 2, Parameter::kByte, nullptr},
    {Code::kDensity, {0x12, 0x23}, 2, Parameter::kByte, nullptr},
    {Code::kFeedLines, {0x1B, 0x64}, 2, Parameter::kByte, nullptr},
    {Code::kFeedDots, {0x1B, 0x4A}, 2, Parameter::kByteAtMost255, nullptr},
    {Code::kBarcodeUnitWidth,
     {0x1D, 0x77},
     2,
     Parameter::kByte,
     &KTPosLayoutSettings::barcodeUnitWidth},
    {Code::kBarcodeHeight, {0x1D, 0x68}, 2, Parameter::kByte, &KTPosLayoutSettings::barcodeHeight},
    {Code::kBarcodeReadableTextPosition,
     {0x1D, 0x48},
     2,
     Parameter::kByte,
     &KTPosLayoutSettings::barcodeReadableTextPosition},
    {Code::kBarcodeReadableTextFontType,
     {0x1D, 0x66},
     2,
     Parameter::kByte,
     &KTPosLayoutSettings::barcodeReadableTextFontType},
    {Code::kHorizontalAbsolutePosition, {0x1B, 0x24}, 2, Parameter::kLE16, nullptr},
    {Code::kHorizontalRelativePosition, {0x1B, 0x5C}, 2, Parameter::kRelativeLE16, nullptr},
    {Code::kVerticalAbsolutePosition, {0x1D, 0x24}, 2, Parameter::kLE16, nullptr},
    {Code::kVerticalRelativePosition, {0x1D, 0x5C}, 2, Parameter::kRelativeLE16, nullptr},
    {Code::kPrintAreaLeftMargin, {0x1D, 0x4C}, 2, Parameter::kLE16, nullptr},
    {Code::kPrintAreaWidth, {0x1D, 0x57}, 2, Parameter::kLE16, nullptr},
    // The parameter length (2, little-endian) comes ahead of the speed.
    {Code::kPrintSpeed, {0x1F, 0x28, 0x73, 0x02, 0x00}, 5, Parameter::kLE16, nullptr},
    {Code::kBlackMarkMaxFindLength,
     {0x1F, 0x1B, 0x1F, 0x81, 0x04, 0x05, 0x06},
     7,
     Parameter::kLE16,
     nullptr},
};

// The table lists the codes in their declaration order, so a code is its own index.
constexpr bool TableInCodeOrder() {
  // Finds a row that is swapped, duplicated or missing before the end, since every row after a gap
  // no longer matches its index.
  for (size_t i = 0; i < std::size(kTable); ++i) {
    if (static_cast<size_t>(kTable[i].code) != i) return false;
  }
  // Finds rows missing at the very end, which the loop cannot notice. The last code has the value
  // 44, so the table must have 45 rows.
  return std::size(kTable) == static_cast<size_t>(Code::kBlackMarkMaxFindLength) + 1;
}
static_assert(TableInCodeOrder(), "receipt command table out of order");

// The index is not checked, so `code` must be a declared enumerator; another value cast to Code
// would read outside the table.
const Entry& EntryOf(Code code) {
  return kTable[static_cast<size_t>(code)];
}

}  // namespace

Command Build(Code code, int32_t value) {
  const Entry& entry = EntryOf(code);
  // Copies only the used part of the array, so the zero filling never reaches the printer.
  Command command(entry.prefix.begin(), entry.prefix.begin() + entry.prefixLength);
  switch (entry.parameter) {
    case Parameter::kNone:
      break;
    case Parameter::kByte:
      // Larger arguments wrap: 300 is 0x12C and goes out as 2C.
      command.push_back(LowByte(value));
      break;
    // Here 300 goes out as FF instead of wrapping to 2C, so a long feed becomes the longest one a
    // byte can express.
    case Parameter::kByteAtMost255:
      // The comparison is signed, so a negative count wraps like any other byte.
      command.push_back(LowByte(value > 255 ? 255 : value));
      break;
    case Parameter::kLE16:
      // Low byte first: 300 goes out as 2C 01.
      AppendLE16(command, value);
      break;
    case Parameter::kRelativeLE16:
      // A negative offset is raised by 65536 first (-1 becomes FF FF).
      AppendLE16(command, value < 0 ? value + 65536 : value);
      break;
  }
  return command;
}

int32_t KTPosLayoutSettings::*RememberedSetting(Code code) {
  return EntryOf(code).remembered;
}

Command TextScaleCommand(int32_t widthScale, int32_t heightScale) {
  // Each scale is cut to three bits, so 8 becomes 0. The casts to unsigned come first so that the
  // shift works on a non-negative value. Width 2 and height 3 give (2 << 4) | 3 = 0x23.
  const auto scale = static_cast<uint8_t>(((static_cast<uint32_t>(widthScale) & 7u) << 4) |
                                          (static_cast<uint32_t>(heightScale) & 7u));
  return Command{0x1D, 0x21, scale};
}

Command KanjiCharSpacingCommand(int32_t leftSpacing, int32_t rightSpacing) {
  return Command{0x1C, 0x53, LowByte(leftSpacing), LowByte(rightSpacing)};
}

Command MovementUnitCommand(int32_t horizontalUnit, int32_t verticalUnit) {
  return Command{0x1D, 0x50, LowByte(horizontalUnit), LowByte(verticalUnit)};
}

Command KickOutDrawerCommand(int32_t drawer, int32_t onTime, int32_t offTime) {
  return Command{0x1B, 0x70, LowByte(drawer), LowByte(onTime), LowByte(offTime)};
}

Command BeepCommand(int32_t count, int32_t durationMs) {
  // The division comes before the cut to one byte. 250 ms becomes 2 and anything from 0 to 99 ms
  // becomes 0, while 25600 ms gives 256, whose low byte is 0.
  return Command{0x1B, 0x42, LowByte(count), LowByte(durationMs / 100)};
}

Command BlackMarkOffsetCommand(uint8_t adjustment, int32_t offset) {
  const bool negative = offset < 0;
  // Widened to 64 bits before negating, because the magnitude of the smallest int32_t does not fit
  // in 32 bits.
  const int64_t magnitude = negative ? -static_cast<int64_t>(offset) : offset;
  // The bytes 04 00 are the length of what follows: the adjustment, the sign byte and the two-byte
  // magnitude. With adjustment 1 and offset -300 the whole command is 1D 28 46 04 00 01 01 2C 01.
  Command command{0x1D, 0x28, 0x46, 0x04, 0x00, adjustment, negative ? uint8_t{1} : uint8_t{0}};
  // The mask applies to positive offsets too, so 65536 goes out as 0.
  AppendLE16(command, static_cast<int32_t>(magnitude & 0xFFFF));
  return command;
}

Command ClearPrinterErrorCommand() {
  // The parentheses matter: they create 64 zero bytes, whereas braces would make a list of the two
  // values. Only the first three bytes are then overwritten.
  Command command(64, 0x00);
  command[0] = 0x10;
  command[1] = 0x05;
  command[2] = 0x01;
  return command;
}

}  // namespace zorvane::receipt
