/*
 * Builds the label printer's commands as byte sequences; nothing is sent from here. Each builder
 * starts from a fixed prefix and appends its fields in the order the command wants, and those with
 * text or symbol data finish through one helper that closes the data. Parameters are narrowed
 * rather than checked, so an out-of-range value still yields a command. Of the command builders,
 * only the image one can refuse its input.
 */
#include "printer/label/LabelCommands.h"

#include <cmath>
#include <limits>

#include "printer/image/JbigCodec.h"

namespace zorvane::label {
namespace {

// No length is written with the data: the closing zero marks its end, and it is added for empty
// data too.
void AppendData(Command& command, std::string_view data) {
  command.insert(command.end(), data.begin(), data.end());
  command.push_back(0x00);
}

// Lowest byte first: 0x00012345 becomes 45 23 01 00.
void AppendLE32(Command& command, uint32_t value) {
  for (int shift = 0; shift <= 24; shift += 8)
    command.push_back(static_cast<uint8_t>((value >> shift) & 0xFFu));
}

// Adds as unsigned because signed overflow is undefined. The sum wraps instead, and the low 16
// bits that the command keeps are the same either way.
int32_t Sum(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Takes the prefix by value and returns it with both corners appended, so callers add only what
// follows. x = 10 and width = 100 give a far x of 110.
Command Corners(Command command, int32_t x, int32_t y, int32_t width, int32_t height) {
  AppendLE16(command, x);
  AppendLE16(command, y);
  AppendLE16(command, Sum(x, width));
  AppendLE16(command, Sum(y, height));
  return command;
}

}  // namespace

Command LabelModeCommand(bool enabled) {
  return Command{0x1F, 0x28, 0x4C, 0x01, 0x00, enabled ? uint8_t{0x31} : uint8_t{0x00}};
}

Command CalibrateCommand() {
  return Command{0x1F, 0x63};
}

Command FeedLabelCommand() {
  return Command{0x1A, 0x0C, 0x30};
}

uint8_t AdjustmentDots(double millimetres, uint8_t dotsPerMm) {
  // Truncation, not rounding: -1.3 mm at 8 dots per mm is -10.4, which becomes -10 and is sent as
  // F6.
  const double dots = std::trunc(millimetres * dotsPerMm);
  // This must come before the cast: converting a NaN, an infinity or a double beyond the integer's
  // range is undefined.
  if (!std::isfinite(dots) || std::fabs(dots) > 1e15) return 0;
  // The step through int64_t makes negative values well defined when narrowed to a byte. Larger
  // results wrap: 200 dots give C8, the same byte as -56.
  return static_cast<uint8_t>(static_cast<int64_t>(dots));
}

// adjustment2 goes out before adjustment1. The length 04 00 covers 53, the two adjustments and the
// closing XOR byte: adjustment1 = 02 and adjustment2 = 05 give 53 05 02 54.
Command PositionAdjustmentCommand(uint8_t adjustment1, uint8_t adjustment2) {
  return Command{0x1F,        0x28,        0x4C,
                 0x04,        0x00,        0x53,
                 adjustment2, adjustment1, static_cast<uint8_t>(0x53 ^ adjustment2 ^ adjustment1)};
}

Command PageBeginCommand(int32_t x, int32_t y, int32_t width, int32_t height, int32_t rotation) {
  Command command{0x1A, 0x5B, 0x01};
  AppendLE16(command, x);
  AppendLE16(command, y);
  AppendLE16(command, width);
  AppendLE16(command, height);
  command.push_back(LowByte(rotation));
  return command;
}

Command PagePrintCommand(int32_t parameter) {
  return Command{0x1A, 0x4F, 0x01, LowByte(parameter)};
}

Command TextCommand(int32_t x, int32_t y, int32_t p3, int32_t p4, std::string_view bytes) {
  Command command{0x1A, 0x54, 0x01};
  AppendLE16(command, x);
  AppendLE16(command, y);
  AppendLE16(command, p3);
  AppendLE16(command, p4);
  AppendData(command, bytes);
  return command;
}

Command BarcodeCommand(int32_t x, int32_t y, int32_t p3, int32_t p5, int32_t p6, int32_t p7,
                       std::string_view data) {
  Command command{0x1A, 0x30, 0x00};
  AppendLE16(command, x);
  AppendLE16(command, y);
  command.insert(command.end(), {LowByte(p3), LowByte(p5), LowByte(p6), LowByte(p7)});
  AppendData(command, data);
  return command;
}

Command QrCodeCommand(int32_t x, int32_t y, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                      std::string_view data) {
  Command command{0x1A, 0x31, 0x00, LowByte(p3), LowByte(p4)};
  AppendLE16(command, x);
  AppendLE16(command, y);
  command.insert(command.end(), {LowByte(p5), LowByte(p6)});
  AppendData(command, data);
  return command;
}

Command Pdf417Command(int32_t x, int32_t y, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                      int32_t p7, std::string_view data) {
  Command command{0x1A, 0x31, 0x01, LowByte(p3), LowByte(p5), LowByte(p4)};
  AppendLE16(command, x);
  AppendLE16(command, y);
  command.insert(command.end(), {LowByte(p6), LowByte(p7)});
  AppendData(command, data);
  return command;
}

// Takes two end points and sends them unchanged, unlike the rectangle and box commands, which
// derive their second corner from a size.
Command LineCommand(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t lineWidth,
                    int32_t colour) {
  Command command{0x1A, 0x5C, 0x01};
  AppendLE16(command, x0);
  AppendLE16(command, y0);
  AppendLE16(command, x1);
  AppendLE16(command, y1);
  AppendLE16(command, lineWidth);
  command.push_back(LowByte(colour));
  return command;
}

Command RectCommand(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour) {
  Command command = Corners({0x1A, 0x2A, 0x00}, x, y, width, height);
  command.push_back(LowByte(colour));
  return command;
}

Command BoxCommand(int32_t x, int32_t y, int32_t width, int32_t height, int32_t border,
                   int32_t colour) {
  Command command = Corners({0x1A, 0x26, 0x01}, x, y, width, height);
  AppendLE16(command, border);
  command.push_back(LowByte(colour));
  return command;
}

// Codes are matched one by one rather than cast, so 1, which lies between the two known values, is
// turned away.
std::optional<LabelImageCompression> LabelImageCompressionFromCode(int32_t code) {
  if (code == 0) return LabelImageCompression::kNone;
  if (code == 2) return LabelImageCompression::kJbig;
  return std::nullopt;
}

std::optional<Command> ImageCommand(int32_t x, int32_t y, const image::Bitmap& bitmap,
                                    LabelImageCompression compression) {
  const size_t rowBytes = bitmap.rowBytes;
  // A zero rowBytes has to be refused before the division below.
  if (rowBytes == 0 || bitmap.height == 0) return std::nullopt;
  // Keeps 8 x rowBytes within the 32 bits of dotsWide.
  if (rowBytes > std::numeric_limits<uint32_t>::max() / 8) return std::nullopt;
  // Dividing avoids an overflow that rowBytes x height could have. With 48-byte rows, 4800 bytes
  // hold 100 rows, so a height of 101 is refused. Passing this also means bitmapBytes cannot
  // exceed the data copied from below.
  if (bitmap.bits.size() / rowBytes < bitmap.height) return std::nullopt;
  const auto dotsWide = static_cast<uint32_t>(rowBytes * 8);
  const size_t bitmapBytes = rowBytes * bitmap.height;

  Command command{0x1A, 0x21,
                  compression == LabelImageCompression::kNone ? uint8_t{0x01} : uint8_t{0xFF}};
  AppendLE16(command, x);
  AppendLE16(command, y);
  AppendLE16(command, static_cast<int32_t>(dotsWide & 0xFFFFu));
  AppendLE16(command, static_cast<int32_t>(bitmap.height & 0xFFFFu));
  if (compression == LabelImageCompression::kNone) {
    command.insert(command.end(), {0x00, 0x00});
    // Copies exactly the rows in use, since `bits` may be longer than that.
    command.insert(command.end(), bitmap.bits.begin(),
                   bitmap.bits.begin() + static_cast<std::ptrdiff_t>(bitmapBytes));
    return command;
  }
  // The whole bitmap, pads included, as one entity as wide as the rows.
  const auto entity = image::EncodeJbig(bitmap, dotsWide);
  // The size is tested before the cast because the length field has 32 bits.
  if (!entity || entity->size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  AppendLE32(command, static_cast<uint32_t>(entity->size()));
  command.insert(command.end(), entity->begin(), entity->end());
  return command;
}

}  // namespace zorvane::label
