#include "printer/image/ImageDataBounds.h"

#include <algorithm>
#include <cctype>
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

uint32_t BigEndian16(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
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

Bounds TgaBounds(const uint8_t* data, size_t size, uint64_t pixels) {
  if (size < 18) return {"TGA", 18, 10 * pixels};
  const uint64_t bytesPerPixel = std::max<uint64_t>(DivideUp(data[16], 8), 1);
  // Run-length types (9 to 11) hold at most 128 pixels in two bytes or more.
  if (data[2] >= 9) return {"TGA", DivideUp(pixels, 64), 10 * pixels};
  // Uncompressed: the header, the image id, the colour map, then every pixel.
  const uint64_t mapEntries = data[1] != 0 ? (data[5] | data[6] << 8) : 0;
  const uint64_t mapBytes = mapEntries * DivideUp(data[7], 8);
  return {"TGA", 18 + data[0] + mapBytes + pixels * bytesPerPixel, 10 * pixels};
}

// P5 (grey) or P6 (colour): "P5", three decimal numbers (width, height, largest sample value)
// apart by white space or comments, one white-space byte, then every sample, two bytes each
// when the largest value is above 255.
Bounds PnmBounds(const uint8_t* data, size_t size, uint64_t pixels) {
  const bool colour = data[1] == '6';
  const char* format = colour ? "PPM" : "PGM";
  size_t at = 2;
  uint64_t numbers[3] = {};
  for (uint64_t& number : numbers) {
    while (at < size && (std::isspace(data[at]) || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < size && data[at] != '\n')
          ++at;
      } else {
        ++at;
      }
    }
    while (at < size && std::isdigit(data[at]) && number < (uint64_t{1} << 32))
      number = number * 10 + (data[at++] - '0');
  }
  const uint64_t sampleBytes = numbers[2] > 255 ? 2 : 1;
  const uint64_t samples = pixels * (colour ? 3 : 1);
  return {format, at + 1 + samples * sampleBytes, 12 * pixels};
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
  if (StartsWith(data, size, "8BPS", 4)) {
    const uint64_t sampleBytes = size >= 24 && BigEndian16(data + 22) > 8 ? 2 : 1;
    // PackBits: at most 128 samples in two bytes.
    return {"PSD", DivideUp(pixels, 64), (4 * sampleBytes + 6) * pixels};
  }
  if (StartsWith(data, size, "#?RADIANCE", 10) || StartsWith(data, size, "#?RGBE", 6)) {
    // Run-length scanlines: four components, each run at most 127 pixels in two bytes.
    return {"Radiance HDR", DivideUp(pixels, 16), 18 * pixels};
  }
  if (StartsWith(data, size, "P5", 2) || StartsWith(data, size, "P6", 2)) {
    return PnmBounds(data, size, pixels);
  }
  if (StartsWith(data, size, "\x53\x80\xF6\x34", 4)) {
    return {"Softimage PIC", DivideUp(pixels, 16384), 10 * pixels};
  }
  if (StartsWith(data, size, "BM", 2)) return {"BMP", DivideUp(pixels, 8), 10 * pixels};
  return TgaBounds(data, size, pixels);  // the one format without a signature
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
