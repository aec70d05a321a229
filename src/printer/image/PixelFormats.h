// Raw pixels in one of nine layouts to a bitmap.
//
//   1  1 bit per dot, most significant bit first, 1 = black (taken as it is)
//   2  1 bit per dot, least significant bit first, 1 = black (every byte bit-reversed)
//   3  8-bit grey
//   4  R, G, B        5  B, G, R
//   6  A, R, G, B     7  R, G, B, A     8  A, B, G, R     9  B, G, R, A
//
// Formats 1 and 2 keep the caller's stride as the bitmap's row length; the others are turned
// into grey (alpha laid over white) and binarised into rows of (width + 7) / 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "printer/image/Binarizer.h"
#include "printer/image/ImageTypes.h"

namespace zorvane::image {

struct PixelSource {
  const uint8_t* pixels = nullptr;
  size_t size = 0;  // bytes readable at `pixels`
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next
  int32_t format = 0;
};

// True for the format codes 1 to 9.
bool IsKnownPixelFormat(int32_t format);

// nullopt for an unknown format, a size that is not positive, a stride too short for a row,
// fewer bytes than the rows need, or an image beyond the pipeline's limit.
std::optional<Bitmap> PixelsToBitmap(const PixelSource& source, Binarization method);

// Clears every bit at or beyond the image width up to the end of each row.
void ClearPads(Bitmap& bitmap);

}  // namespace zorvane::image
