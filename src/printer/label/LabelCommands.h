// The label printer's own command set: a page of a given size, then text, symbols, lines,
// rectangles, boxes and images at absolute positions on it. 16-bit fields are little-endian
// and keep the low 16 bits of their values; one-byte fields keep the low byte. Commands that
// carry text or symbol data end with one zero byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "printer/CommandBytes.h"
#include "printer/image/ImageTypes.h"

namespace zorvane::label {

// 1F 28 4C 01 00 31 / 00.
Command LabelModeCommand(bool enabled);
// 1F 63.
Command CalibrateCommand();
// 1A 0C 30.
Command FeedLabelCommand();
// An adjustment in millimetres as the one signed byte of dots the printer takes: truncated
// toward zero, then its low byte; values that are not numbers, or absurdly large, give 0.
uint8_t AdjustmentDots(double millimetres, uint8_t dotsPerMm);
// 1F 28 4C 04 00 53 a2 a1 (53 ^ a2 ^ a1): the label position adjustments, in dots.
Command PositionAdjustmentCommand(uint8_t adjustment1, uint8_t adjustment2);

Command PageBeginCommand(int32_t x, int32_t y, int32_t width, int32_t height, int32_t rotation);
Command PagePrintCommand(int32_t parameter);

// 1A 54 01, x, y, p3, p4 (16-bit), the bytes, 00.
Command TextCommand(int32_t x, int32_t y, int32_t p3, int32_t p4, std::string_view bytes);

// 1A 30 00, x, y (16-bit), p3, p5, p6, p7 (one byte each), the data, 00.
Command BarcodeCommand(int32_t x, int32_t y, int32_t p3, int32_t p5, int32_t p6, int32_t p7,
                       std::string_view data);

// 1A 31 00, p3, p4, x, y, p5, p6, the data, 00: the two first parameters precede the position.
Command QrCodeCommand(int32_t x, int32_t y, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                      std::string_view data);

// 1A 31 01, p3, p5, p4, x, y, p6, p7, the data, 00: p5 precedes p4.
Command Pdf417Command(int32_t x, int32_t y, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                      int32_t p7, std::string_view data);

Command LineCommand(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t lineWidth,
                    int32_t colour);

// The far corner is x + width, y + height (the printer's convention, not minus one).
Command RectCommand(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
Command BoxCommand(int32_t x, int32_t y, int32_t width, int32_t height, int32_t border,
                   int32_t colour);

enum class LabelImageCompression : int32_t { kNone = 0, kJbig = 2 };
std::optional<LabelImageCompression> LabelImageCompressionFromCode(int32_t code);

// The bitmap at (x, y): 1A 21 01 x y w n 00 00 and the rows, or 1A 21 FF x y w n, the JBIG
// entity's length (32-bit little-endian) and the entity. w = 8 x rowBytes. nullopt when the
// bitmap cannot be coded or its size does not fit the fields' types.
std::optional<Command> ImageCommand(int32_t x, int32_t y, const image::Bitmap& bitmap,
                                    LabelImageCompression compression);

}  // namespace zorvane::label
