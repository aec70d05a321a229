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
// third-party code is compiled without the project's warning set. Only the formats people
// print are compiled in (PNG, JPEG, GIF and BMP: the BMP forms the built-in reader leaves, such
// as 16- and 32-bit or run-length pixels); the header is Debian's with the fixes of
// cmake/stb/stb_image-fixes.patch, which mend faults hostile files reach in these decoders.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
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
#ifndef ZORVANE_STB_IMAGE_FIXES
#error "stb/stb_image.h is not the fixed copy of cmake/StbImage.cmake: check the include order"
#endif
#pragma GCC diagnostic pop

namespace zorvane::image {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// The name of the compiled-in format the data's signature names, null for any other data.
const char* DecodedFormat(const uint8_t* data, size_t size) {
  if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) return "PNG";
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return "JPEG";
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return "GIF";
  if (StartsWith(data, size, "BM", 2)) return "BMP";
  return nullptr;
}

// A PNG whose header (IHDR, right after the signature) gives 16 bits a sample.
bool HasSixteenBitSamples(const uint8_t* data, size_t size) {
  return StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8) && size > 24 &&
         std::memcmp(data + 12, "IHDR", 4) == 0 && data[24] == 16;
}

// The header reader of the one format the signature names: stbi_info would try every format
// in turn and leave the last one's complaint ("unknown image type") instead of this one's.
bool HeaderOfFormat(const char* format, const uint8_t* data, size_t size, int* width, int* height,
                    int* components) {
  stbi__context context;
  stbi__start_mem(&context, data, static_cast<int>(size));
  stbi__g_failure_reason = "";
  switch (format[0]) {
    case 'P':
      return stbi__png_info(&context, width, height, components) != 0;
    case 'J':
      return stbi__jpeg_info(&context, width, height, components) != 0;
    case 'G':
      return stbi__gif_info(&context, width, height, components) != 0;
    default:
      return stbi__bmp_info(&context, width, height, components) != 0;
  }
}

const char* FailureReason() {
  const char* reason = stbi_failure_reason();
  return reason != nullptr && *reason != '\0' ? reason : "not readable";
}

std::optional<ImageInfo> Info(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const char* format = DecodedFormat(data, size);
  if (format == nullptr) {
    last_error::Set(ErrorCode::kBadData,
                    "not an image the library decodes: PNG, JPEG, GIF and BMP are");
    return std::nullopt;
  }
  if (IsTruncatedJpeg(data, size) || IsTruncatedPng(data, size) || IsTruncatedGif(data, size)) {
    last_error::Set(ErrorCode::kBadData, std::string("image data ends before its image: the ") +
                                             format + " data has no end marker");
    return std::nullopt;
  }
  if (HasSixteenBitSamples(data, size)) {
    last_error::Set(ErrorCode::kBadData,
                    "16-bit PNG samples are not decoded: save the picture with 8 bits a sample");
    return std::nullopt;
  }
  int width = 0, height = 0, components = 0;
  if (!HeaderOfFormat(format, data, size, &width, &height, &components)) {
    last_error::Set(ErrorCode::kBadData,
                    std::string("cannot read the ") + format + " header: " + FailureReason());
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 || components <= 0) {
    last_error::Set(ErrorCode::kBadData, std::string("the ") + format + " image has no pixels");
    return std::nullopt;
  }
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

bool IsTruncatedGif(const uint8_t* data, size_t size) {
  // The trailer byte ends every GIF; stb_image reads zeros for data that is not there.
  return data != nullptr && size >= 6 && std::memcmp(data, "GIF8", 4) == 0 &&
         data[size - 1] != 0x3B;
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
  if (!pixels || width <= 0 || height <= 0) {
    last_error::Set(ErrorCode::kBadData, std::string("cannot decode the ") +
                                             DecodedFormat(data, size) +
                                             " image: " + FailureReason());
    return std::nullopt;
  }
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
