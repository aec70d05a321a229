#include "printer/image/ImageDataBounds.h"

#include <algorithm>
#include <cstring>

namespace zorvane::image {
namespace {

// What a format needs: the fewest bytes that can carry the declared pixels, and the bytes per
// pixel that decoding takes at its peak (the decoder's buffers, its 3-component result and
// the copy the pipeline keeps).
struct Bounds {
  const char* format = "";
  uint64_t minimumBytes = 0;
  uint64_t decodeBytes = 0;
};

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

uint64_t DivideUp(uint64_t value, uint64_t by) {
  return (value + by - 1) / by;
}

bool HasMarker(const uint8_t* data, size_t size, uint8_t marker) {
  for (size_t i = 0; i + 1 < size; ++i) {
    if (data[i] == 0xFF && data[i + 1] == marker) return true;
  }
  return false;
}

Bounds PngBounds(const uint8_t* data, size_t size, uint64_t width, uint64_t height) {
  // IHDR right after the signature: bit depth at 24, colour type at 25.
  uint64_t depth = 8, channels = 4;
  if (size >= 26) {
    depth = std::max<uint64_t>(data[24], 1);
    switch (data[25]) {
      case 0:
      case 3:
        channels = 1;
        break;
      case 2:
        channels = 3;
        break;
      case 4:
        channels = 2;
        break;
      default:
        channels = 4;
        break;
    }
  }
  // Every row is a filter byte and its samples; deflate makes at most 1032 bytes of one.
  const uint64_t raw = height * (1 + DivideUp(width * channels * depth, 8));
  const uint64_t sampleBytes = depth > 8 ? 2 : 1;
  const uint64_t pixels = width * height;
  return {"PNG", DivideUp(raw, 1032),
          raw + 2 * pixels * std::max<uint64_t>(channels, 3) * sampleBytes + 3 * pixels};
}

Bounds FormatBounds(const uint8_t* data, size_t size, uint64_t width, uint64_t height) {
  const uint64_t pixels = width * height;
  static constexpr char kPng[] = "\x89PNG\r\n\x1A\n";
  if (StartsWith(data, size, kPng, 8)) return PngBounds(data, size, width, height);
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) {
    // A baseline or progressive scan codes every 8 x 8 block in one bit at the very least.
    return {"JPEG", DivideUp(pixels, 512), 10 * pixels};
  }
  if (StartsWith(data, size, "GIF8", 4)) {
    // An LZW code of at least a byte and a half stands for at most 4096 pixels.
    return {"GIF", DivideUp(pixels, 2730), 15 * pixels};
  }
  // BMP, the one other format decoded (uncompressed: at least one bit a pixel).
  return {"BMP", DivideUp(pixels, 8), 10 * pixels};
}

std::string ImageName(uint32_t width, uint32_t height, const char* format) {
  return std::to_string(width) + " x " + std::to_string(height) + " " + format + " image";
}

}  // namespace

std::string StbImageDataProblem(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  if (data == nullptr || width == 0 || height == 0) return "no image data";
  const Bounds bounds = FormatBounds(data, size, width, height);
  if (size < bounds.minimumBytes) {
    return "image data ends before its image: " + std::to_string(size) + " bytes cannot hold a " +
           ImageName(width, height, bounds.format) + " (at least " +
           std::to_string(bounds.minimumBytes) + " bytes)";
  }
  if (bounds.decodeBytes > kMaxDecodeBytes) {
    return "image too large to decode: a " + ImageName(width, height, bounds.format) +
           " needs about " + std::to_string(bounds.decodeBytes >> 20) + " MiB, more than " +
           std::to_string(kMaxDecodeBytes >> 20) + " MiB";
  }
  if (std::strcmp(bounds.format, "JPEG") == 0 && !HasMarker(data, size, 0xDA)) {
    return "image data ends before its image: the JPEG data has no scan (no SOS marker)";
  }
  return {};
}

}  // namespace zorvane::image
