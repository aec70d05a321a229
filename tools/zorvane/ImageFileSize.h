// The size an image file declares in its header, read before the library is asked to print it,
// so that an image too wide for the paper or too large for the library is named as such.
#pragma once

#include <cstdint>
#include <string>

namespace zvtool {

// The library takes images of at most this many dots (width x height).
constexpr uint64_t kLargestImageDots = uint64_t{1} << 27;

enum class ImageHeader { kSize, kTooLarge, kUnknown };

// kSize with the size; kTooLarge when the header declares a size too large to read on (the
// size is then unknown); kUnknown when the file cannot be read or its header is of no format
// known here.
ImageHeader ImageFileSize(const std::string& path, int& width, int& height);

}  // namespace zvtool
