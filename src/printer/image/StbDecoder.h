// Every image format other than the built-in bitmap reader's, through stb_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

// 8 x the file's component count, width and height; nullopt when stb_image does not know the
// data or the image is larger than the pipeline works on.
std::optional<ImageInfo> ProbeWithStb(const uint8_t* data, size_t size);

// True for JPEG data without its end-of-image marker, PNG data without a complete IEND chunk
// and GIF data that does not end with the trailer byte: stb_image would decode a cut-off JPEG
// or GIF with the missing part grey or black, and does not look at the end of a PNG.
bool IsTruncatedJpeg(const uint8_t* data, size_t size);
bool IsTruncatedPng(const uint8_t* data, size_t size);
bool IsTruncatedGif(const uint8_t* data, size_t size);

// The image converted by stb_image to 3 components (alpha is dropped, not composited).
std::optional<RgbImage> DecodeWithStb(const uint8_t* data, size_t size);

}  // namespace zorvane::image
