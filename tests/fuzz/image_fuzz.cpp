// Encoded image data of any format through the whole receipt pipeline: decode (BMP reader,
// then stb_image for PNG, JPEG, GIF and the other BMP forms), target size, scaling, grey,
// binarisation and every raster form. Every input is decoded; the rest of the pipeline runs
// for pictures whose printed size stays small (a few bytes of header can declare a tall
// picture, which is legitimate and only slow), so the run spends its time on the decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "printer/image/ImageDecoder.h"
#include "printer/image/ImagePipeline.h"
#include "printer/image/RasterCommands.h"

namespace {

constexpr uint64_t kMostPrintedDots = uint64_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorvane::image;
  if (size < 2) return 0;
  // The first byte picks the method and a small target width, so scaling is exercised
  // without spending the run on huge images.
  const auto method = static_cast<Binarization>(data[0] % 3);
  const int32_t targetWidth = (data[0] >> 2) % 48;
  const auto info = ProbeImageSize(data + 1, size - 1);
  const auto image = DecodeImage(data + 1, size - 1);
  if (image && !info) std::abort();
  if (image && (image->width != info->width || image->height != info->height ||
                image->pixels.size() != uint64_t{image->width} * image->height * 3))
    std::abort();
  if (!image) return 0;
  const uint64_t printedWidth = targetWidth > 0 ? static_cast<uint64_t>(targetWidth) : image->width;
  const uint64_t printedHeight =
      targetWidth > 0 ? uint64_t{image->height} * static_cast<uint64_t>(targetWidth) / image->width
                      : image->height;
  if (printedWidth * printedHeight > kMostPrintedDots) return 0;
  const auto bitmap = EncodedImageToBitmap(data + 1, size - 1, targetWidth, 0, method);
  if (bitmap) {
    if (bitmap->bits.size() != bitmap->rowBytes * bitmap->height) std::abort();
    for (const auto form : {RasterCompression::kPlainStrips, RasterCompression::kRunLengthRows,
                            RasterCompression::kJbigStrips})
      (void)RasterCommand(*bitmap, form);
  }
  return 0;
}
