// The built-in BMP reader on arbitrary bytes: it must reject or decode, never read outside the
// data, and a decoded image must match what the probe reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "printer/image/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorvane::image;
  const auto info = ProbeBmp(data, size);
  const auto image = DecodeBmp(data, size);
  if (info.has_value() != image.has_value()) std::abort();
  if (image) {
    if (image->width != info->width || image->height != info->height) std::abort();
    if (image->pixels.size() != size_t{image->width} * image->height * 3) std::abort();
    if (IsTruncatedBmp(data, size)) std::abort();
  }
  return 0;
}
