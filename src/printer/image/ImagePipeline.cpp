/*
 * Turns encoded data into a one-bit bitmap through a chain in which a failing step ends the call
 * with nullopt. The size is probed before decoding, so an unusable target is refused without
 * building pixels. The file variants read the whole file into memory and run the same in-memory
 * code.
 */
#include "printer/image/ImagePipeline.h"

#include "printer/image/BicubicScaler.h"
#include "printer/image/GreyConversion.h"
#include "printer/image/ImageDecoder.h"
#include "printer/image/ImageFile.h"
#include "printer/image/PixelFormats.h"
#include "printer/image/TargetSize.h"

namespace zorvane::image {

std::optional<Bitmap> EncodedImageToBitmap(const uint8_t* data, size_t size, int32_t targetWidth,
                                           int32_t targetHeight, Binarization method) {
  const auto info = ProbeImageSize(data, size);
  if (!info) return std::nullopt;
  const auto target = ComputeTargetSize(info->width, info->height, targetWidth, targetHeight);
  if (!target) return std::nullopt;
  auto rgb = DecodeImage(data, size);
  if (!rgb) return std::nullopt;
  // Scaling is skipped when the decoded size already matches, so such pixels reach the grey step
  // unaltered.
  if (rgb->width != target->width || rgb->height != target->height) {
    rgb = ScaleBicubic(*rgb, target->width, target->height);
    if (!rgb) return std::nullopt;
  }
  auto bitmap = Binarize(ToGrey(*rgb), method);
  if (!bitmap) return std::nullopt;
  ClearPads(*bitmap);
  return bitmap;
}

std::optional<Bitmap> ImageFileToBitmap(const char* path, int32_t targetWidth, int32_t targetHeight,
                                        Binarization method) {
  const auto content = ReadImageFile(path);
  if (!content) return std::nullopt;
  return EncodedImageToBitmap(content->data(), content->size(), targetWidth, targetHeight, method);
}

// Reads the whole file even though only the size is wanted.
std::optional<ImageInfo> ProbeImageFile(const char* path) {
  const auto content = ReadImageFile(path);
  if (!content) return std::nullopt;
  return ProbeImageSize(content->data(), content->size());
}

}  // namespace zorvane::image
