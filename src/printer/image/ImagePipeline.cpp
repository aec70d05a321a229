/*
 * Turns encoded image data into a one-bit bitmap by probing its size, choosing the target size,
 * decoding, scaling if needed, converting to grey and binarising. The file variants read the whole
 * file first and then take the same in-memory path. A step that fails ends the run with nullopt.
 */
#include "printer/image/ImagePipeline.h"

#include <string>

#include "printer/image/BicubicScaler.h"
#include "printer/image/GreyConversion.h"
#include "printer/image/ImageDecoder.h"
#include "printer/image/ImageFile.h"
#include "printer/image/PixelFormats.h"
#include "printer/image/TargetSize.h"
#include "util/last_error.h"

namespace zorvane::image {

std::optional<Bitmap> EncodedImageToBitmap(const uint8_t* data, size_t size, int32_t targetWidth,
                                           int32_t targetHeight, Binarization method) {
  // Each step says what went wrong unless a decoder below said it more exactly.
  const auto info = ProbeImageSize(data, size);
  if (!info) {
    last_error::SetIfEmpty(ErrorCode::kBadData,
                           "not an image: no decoder reads the data (or it is truncated)");
    return std::nullopt;
  }
  // Worked out from the probed size alone, so a target that cannot be made is refused before the
  // cost of decoding.
  const auto target = ComputeTargetSize(info->width, info->height, targetWidth, targetHeight);
  if (!target) {
    last_error::SetIfEmpty(ErrorCode::kBadData,
                           "too large: the target size of the " + std::to_string(info->width) +
                               " x " + std::to_string(info->height) + " image cannot be made");
    return std::nullopt;
  }
  // A successful probe does not promise this: pixel data can still turn out damaged.
  auto rgb = DecodeImage(data, size);
  if (!rgb) {
    last_error::SetIfEmpty(ErrorCode::kBadData, "truncated or damaged: the image does not decode");
    return std::nullopt;
  }
  // Compares the decoded size, not the probed one. A 400 x 200 image with a 400 x 200 target skips
  // the scaler and keeps its pixels unchanged.
  if (rgb->width != target->width || rgb->height != target->height) {
    rgb = ScaleBicubic(*rgb, target->width, target->height);
    if (!rgb) {
      last_error::SetIfEmpty(ErrorCode::kBadData, "too large: " + std::to_string(target->width) +
                                                      " x " + std::to_string(target->height) +
                                                      " cannot be scaled to");
      return std::nullopt;
    }
  }
  auto bitmap = Binarize(ToGrey(*rgb), method);
  if (!bitmap) {
    last_error::SetIfEmpty(ErrorCode::kBadData, "the image cannot be binarised");
    return std::nullopt;
  }
  // Rows are whole bytes: a 10-dot row takes 2, which leaves 6 bits past its last dot.
  ClearPads(*bitmap);
  return bitmap;
}

std::optional<Bitmap> ImageFileToBitmap(const char* path, int32_t targetWidth, int32_t targetHeight,
                                        Binarization method) {
  const auto content = ReadImageFile(path);
  // ReadImageFile reports its own read failures, so no second message is set here.
  if (!content) return std::nullopt;
  return EncodedImageToBitmap(content->data(), content->size(), targetWidth, targetHeight, method);
}

// Reads the complete file even though only the size is wanted, because the probe works on data in
// memory.
std::optional<ImageInfo> ProbeImageFile(const char* path) {
  const auto content = ReadImageFile(path);
  if (!content) return std::nullopt;
  return ProbeImageSize(content->data(), content->size());
}

}  // namespace zorvane::image
