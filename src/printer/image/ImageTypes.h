// The three forms an image takes on its way to the printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane::image {

// 3 bytes per pixel (red, green, blue), rows top to bottom, no padding.
struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

// One byte per pixel, 0 black to 255 white; rows `stride` bytes apart.
struct GreyImage {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t stride = 0;
  std::vector<uint8_t> pixels;
};

// One bit per dot, most significant bit leftmost, 1 = black; rows `rowBytes` bytes long, which
// is at least (width + 7) / 8.
struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t rowBytes = 0;
  std::vector<uint8_t> bits;
};

// The size a decoder reports without building pixels.
struct ImageInfo {
  uint32_t bitsPerPixel = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

}  // namespace zorvane::image
