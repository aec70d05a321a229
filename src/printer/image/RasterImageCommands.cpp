/*
 * Turns the arguments of a raster-image call into one finished command stream. The three entry
 * points differ in their image source: encoded data in memory, a file path, or raw pixels. Each
 * resolves both method codes, tests its pointer (and byte count, where it has one), has the image
 * pipeline make a bitmap with the chosen binarization, and hands that optional bitmap to a shared
 * last step that builds the command. A failure at any stage travels on as nullopt.
 */
#include "printer/image/RasterImageCommands.h"

#include "printer/image/ImagePipeline.h"
#include "printer/image/PixelFormats.h"
#include "printer/image/RasterCommands.h"

namespace zorvane::image {
namespace {

// The methods are checked before any decoding work is done.
struct Methods {
  Binarization binarization;
  RasterCompression compression;
};

// Both codes must be known: a valid binarization with an unknown compression still gives nullopt,
// so the callers need one test for the pair.
std::optional<Methods> MethodsFromCodes(int32_t binarization, int32_t compression) {
  const auto method = BinarizationFromCode(binarization);
  const auto form = RasterCompressionFromCode(compression);
  if (!method || !form) return std::nullopt;
  return Methods{*method, *form};
}

// Accepts the pipeline's optional as it comes, so a failed conversion passes straight through and
// the entry points need no check between the two stages.
std::optional<std::vector<uint8_t>> Encode(const std::optional<Bitmap>& bitmap,
                                           RasterCompression compression) {
  if (!bitmap) return std::nullopt;
  return RasterCommand(*bitmap, compression);
}

}  // namespace

std::optional<std::vector<uint8_t>> RasterCommandFromData(int32_t targetWidth, int32_t targetHeight,
                                                          const void* data, int32_t size,
                                                          int32_t binarization,
                                                          int32_t compression) {
  const auto methods = MethodsFromCodes(binarization, compression);
  // `size` is signed: zero and negative values have to stop here, or the cast to size_t below
  // would turn -1 into a huge length.
  if (!methods || data == nullptr || size <= 0) return std::nullopt;
  return Encode(EncodedImageToBitmap(static_cast<const uint8_t*>(data), static_cast<size_t>(size),
                                     targetWidth, targetHeight, methods->binarization),
                methods->compression);
}

std::optional<std::vector<uint8_t>> RasterCommandFromFile(int32_t targetWidth, int32_t targetHeight,
                                                          const char* path, int32_t binarization,
                                                          int32_t compression) {
  const auto methods = MethodsFromCodes(binarization, compression);
  if (!methods || path == nullptr) return std::nullopt;
  return Encode(ImageFileToBitmap(path, targetWidth, targetHeight, methods->binarization),
                methods->compression);
}

std::optional<std::vector<uint8_t>> RasterCommandFromPixels(const void* pixels, int32_t size,
                                                            int32_t width, int32_t height,
                                                            int32_t stride, int32_t format,
                                                            int32_t binarization,
                                                            int32_t compression) {
  const auto methods = MethodsFromCodes(binarization, compression);
  if (!methods || pixels == nullptr || size <= 0) return std::nullopt;
  const PixelSource source{static_cast<const uint8_t*>(pixels),
                           static_cast<size_t>(size),
                           width,
                           height,
                           stride,
                           format};
  return Encode(PixelsToBitmap(source, methods->binarization), methods->compression);
}

}  // namespace zorvane::image
