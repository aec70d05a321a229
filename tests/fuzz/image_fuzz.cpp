// Encoded image data of any format through the whole receipt pipeline: decode (BMP reader,
// then stb_image), target size, scaling, grey, binarisation and every raster form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "printer/image/ImageDecoder.h"
#include "printer/image/ImagePipeline.h"
#include "printer/image/RasterCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorvane::image;
  if (size < 2) return 0;
  // The first byte picks the method and a small target width, so scaling is exercised
  // without spending the run on huge images.
  const auto method = static_cast<Binarization>(data[0] % 3);
  const int32_t targetWidth = (data[0] >> 2) % 48;
  const auto info = ProbeImageSize(data + 1, size - 1);
  const auto bitmap = EncodedImageToBitmap(data + 1, size - 1, targetWidth, 0, method);
  if (bitmap && !info) std::abort();
  if (bitmap) {
    if (bitmap->bits.size() != bitmap->rowBytes * bitmap->height) std::abort();
    for (const auto form : {RasterCompression::kPlainStrips, RasterCompression::kRunLengthRows,
                            RasterCompression::kJbigStrips})
      (void)RasterCommand(*bitmap, form);
  }
  return 0;
}
