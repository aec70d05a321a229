// The JBIG decoding exports on arbitrary bytes: they must fail cleanly or report a size whose
// pixels then decode into exactly that many values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zorvane/zorvane.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const auto length = static_cast<int32_t>(size);
  int32_t width = -1, height = -1;
  const int sized = RB_Image_DecodeImageSizeFromJBIGData(data, length, &width, &height);
  if (!sized) {
    if (width != 0 || height != 0) std::abort();
    return 0;
  }
  if (width <= 0 || height <= 0) std::abort();
  // Larger pictures decode by the same code and only slow the run down (each is allocated).
  if (static_cast<int64_t>(width) * height > (int64_t{1} << 20)) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  int32_t w = 0, h = 0;
  if (RB_Image_DecodeRGBAImageFromJBIGData(data, length, 0, 1, pixels.data(), &w, &h) != 1)
    std::abort();
  if (w != width || h != height) std::abort();
  return 0;
}
