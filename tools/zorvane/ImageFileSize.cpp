#include "ImageFileSize.h"

#include <string>
#include <vector>

#include "InputFile.h"

// Only the header reader of stb_image is used (stbi_info_from_memory); its functions stay
// internal to this file, and the third-party code is compiled without the project's warnings.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
// The formats the library decodes, and no other.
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
// At -O3 GCC 12 inlines the PNG header reader into the size query and loses track of the IHDR
// check that sets the depth before any data chunk is read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#ifndef ZORVANE_STB_IMAGE_FIXES
#error "stb/stb_image.h is not the fixed copy of cmake/StbImage.cmake: check the include order"
#endif

namespace zvtool {
namespace {

// Headers sit at the start; a JPEG's size marker may follow large metadata blocks.
constexpr size_t kHeaderBytes = 4 << 20;

}  // namespace

ImageHeader ImageFileSize(const std::string& path, int& width, int& height) {
  std::string head, error;
  if (!zvrender::ReadRegularFile(path, kHeaderBytes, zvrender::Larger::kReadTheStart, head,
                                 error) ||
      head.empty())
    return ImageHeader::kUnknown;
  const auto got = static_cast<int>(head.size());
  int components = 0;
  if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(head.data()), static_cast<int>(got),
                            &width, &height, &components) == 1) {
    return ImageHeader::kSize;
  }
  // The header reader stops at sizes it would not decode; a PNG's size is read here then.
  if (got >= 24 && std::string(head.data(), 8) == std::string("\x89PNG\r\n\x1a\n", 8) &&
      std::string(head.data() + 12, 4) == "IHDR") {
    const auto big32 = [&head](size_t at) {
      uint32_t value = 0;
      for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(head[at + i]);
      return value;
    };
    const uint32_t w = big32(16), h = big32(20);
    // No pixels is not "too large": the library says what is wrong with it.
    if (w == 0 || h == 0) return ImageHeader::kUnknown;
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return ImageHeader::kTooLarge;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return ImageHeader::kSize;
  }
  return ImageHeader::kUnknown;
}

}  // namespace zvtool
