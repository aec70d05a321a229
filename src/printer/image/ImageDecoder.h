// Encoded image data to RGB: the built-in bitmap reader first, then stb_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

// Bits per pixel, width and height from the first decoder that accepts the data.
std::optional<ImageInfo> ProbeImageSize(const uint8_t* data, size_t size);

// The image from the first decoder that accepts the data.
std::optional<RgbImage> DecodeImage(const uint8_t* data, size_t size);

}  // namespace zorvane::image
