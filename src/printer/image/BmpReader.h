// The built-in reader of uncompressed Windows bitmaps (1, 4, 8 and 24 bits per pixel, rows
// stored bottom-up or top-down). Every field, the palette and every pixel row are checked
// against the end of the data before they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

// Bit count, width and height of a bitmap this reader can decode; nullopt otherwise.
std::optional<ImageInfo> ProbeBmp(const uint8_t* data, size_t size);

// True for data that starts like a bitmap ("BM") but whose pixel rows, as its headers
// describe them for any bit count (the ones this reader leaves to others included), reach
// beyond the end of the data. Other decoders would fill the missing rows with black.
bool IsTruncatedBmp(const uint8_t* data, size_t size);

// The bitmap as RGB; nullopt when it is not one this reader accepts or is truncated.
std::optional<RgbImage> DecodeBmp(const uint8_t* data, size_t size);

}  // namespace zorvane::image
