#include "printer/image/StbDecoder.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "printer/image/CheckedSize.h"
#include "printer/image/ImageDataBounds.h"
#include "util/last_error.h"

// The one place stb_image's implementation is compiled. Its functions stay internal to this
// file (STB_IMAGE_STATIC), files are read by the library itself (STBI_NO_STDIO), and the
// third-party code is compiled without the project's warning set.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
// stb_image copies zero bytes from a null pointer in places (an empty PNG data chunk), which is
// undefined for memcpy: its copies go through one that does nothing for an empty span.
namespace {
inline void* CopyBytes(void* to, const void* from, size_t count) {
  return count == 0 ? to : std::memcpy(to, from, count);
}
}  // namespace
#define memcpy(to, from, count) CopyBytes(to, from, count)
#include <stb/stb_image.h>
#undef memcpy
#pragma GCC diagnostic pop

namespace zorvane::image {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

std::optional<ImageInfo> Info(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
  if (IsTruncatedJpeg(data, size) || IsTruncatedPng(data, size)) return std::nullopt;
  int width = 0, height = 0, components = 0;
  if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components) == 0)
    return std::nullopt;
  if (width <= 0 || height <= 0 || components <= 0) return std::nullopt;
  if (!IsWorkableImageSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
    last_error::Set(ErrorCode::kBadData, "image too large: " + std::to_string(width) + " x " +
                                             std::to_string(height) + " pixels is more than the " +
                                             std::to_string(kMaxImagePixels) +
                                             " pixels an image may have");
    return std::nullopt;
  }
  // The header's size is taken on trust by the decoder: the data must be able to hold it.
  const std::string problem =
      StbImageDataProblem(data, size, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (!problem.empty()) {
    last_error::Set(ErrorCode::kBadData, problem);
    return std::nullopt;
  }
  return ImageInfo{8 * static_cast<uint32_t>(components), static_cast<uint32_t>(width),
                   static_cast<uint32_t>(height)};
}

}  // namespace

bool IsTruncatedJpeg(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
    return false;
  // Inside entropy-coded data every FF byte is followed by 00 or a restart marker, so FF D9
  // is the end-of-image marker (or that of an embedded thumbnail).
  for (size_t i = size - 1; i >= 3; --i) {
    if (data[i] == 0xD9 && data[i - 1] == 0xFF) return false;
  }
  return true;
}

bool IsTruncatedPng(const uint8_t* data, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data == nullptr || size < sizeof kSignature ||
      std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return false;
  // The IEND chunk: its type followed by the 4 bytes of its CRC.
  for (size_t i = size - 8; i >= sizeof kSignature; --i) {
    if (std::memcmp(data + i, "IEND", 4) == 0) return false;
  }
  return true;
}

std::optional<ImageInfo> ProbeWithStb(const uint8_t* data, size_t size) {
  return Info(data, size);
}

std::optional<RgbImage> DecodeWithStb(const uint8_t* data, size_t size) {
  // The header is checked first, so an image beyond the limit is never allocated.
  if (!Info(data, size)) return std::nullopt;
  int width = 0, height = 0, components = 0;
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, 3));
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  if (!IsWorkableImageSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
    return std::nullopt;
  const auto bytes = CheckedMul(static_cast<size_t>(width), static_cast<size_t>(height), 3);
  if (!bytes) return std::nullopt;
  RgbImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.pixels.assign(pixels.get(), pixels.get() + *bytes);
  return image;
}

}  // namespace zorvane::image
