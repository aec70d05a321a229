// The receipt printer's raster command forms for a bitmap (rows of rowBytes bytes, 1 = black,
// most significant bit leftmost). Each returns the complete command stream, or nullopt when a
// length field of the form cannot carry the bitmap (then nothing should be sent at all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

enum class RasterCompression : int32_t { kPlainStrips = 0, kRunLengthRows = 1, kJbigStrips = 2 };

// The form for a caller's code; nullopt for an unknown one.
std::optional<RasterCompression> RasterCompressionFromCode(int32_t code);

inline constexpr uint32_t kPlainStripRows = 24;
inline constexpr uint32_t kJbigStripRows = 255;

// Strips of up to 24 rows from the top: 1D 76 30 00 rL rH kL kH, then r x k bytes.
std::optional<std::vector<uint8_t>> PlainRasterStrips(const Bitmap& bitmap);

// One command per row: 1F 28 50 pL pH, then either N and N/2 (value, count) pairs describing
// the row's runs of equal bytes, when N is below the row length and every run fits a byte,
// or 00 and the raw row. p = N + 1 or rowBytes + 1. Sized by a counting pass first.
std::optional<std::vector<uint8_t>> RunLengthRows(const Bitmap& bitmap);

// The payload of one run-length row (without the 1F 28 50 pL pH header).
std::vector<uint8_t> RunLengthPayload(const uint8_t* row, size_t rowBytes);

// Strips of up to 255 rows, each a JBIG entity of width 8 x rowBytes:
// 1F 28 4A pL pH wL wH k, then the entity; p = entity length + 3.
std::optional<std::vector<uint8_t>> JbigRasterStrips(const Bitmap& bitmap);

// Page mode's graphics buffer: 1D 38 4C p1..p4 30 70 30 01 01 31 xL xH yL yH, the rows padded
// with zero rows to a multiple of 8, then 1D 38 4C 02 00 00 00 30 02 to print it.
// x = 8 x rowBytes, y = rows rounded up to 8, p = rowBytes x y + 10 (32-bit little-endian).
std::optional<std::vector<uint8_t>> GraphicsBufferCommand(const uint8_t* bits, size_t rowBytes,
                                                          uint32_t rows);

// The form chosen by `compression`.
std::optional<std::vector<uint8_t>> RasterCommand(const Bitmap& bitmap,
                                                  RasterCompression compression);

}  // namespace zorvane::image
