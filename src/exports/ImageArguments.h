// The arguments of the image exports that can be judged before any image work (the method
// codes), and why raw pixels that the pipeline refused make no image.
#pragma once

#include <cstdint>
#include <string>

#include "exports/ExportGuard.h"
#include "printer/image/Binarizer.h"
#include "printer/image/PixelFormats.h"

namespace zorvane {

// The reason a binarisation code is refused; null for a known one.
inline const char* BinarizationProblem(int32_t code) {
  return image::BinarizationFromCode(code) ? nullptr : "unknown binarisation method";
}

// Records why raw pixels gave no bitmap, unless a step below said it already.
inline void SayWhyPixelsFail(int32_t width, int32_t height, int32_t stride, int32_t format,
                             int32_t dataSize) {
  if (!image::IsKnownPixelFormat(format)) {
    last_error::SetIfEmpty(ErrorCode::kBadArgument,
                           "unknown pixel format " + std::to_string(format));
  } else if (width <= 0 || height <= 0) {
    last_error::SetIfEmpty(ErrorCode::kBadArgument, "image width or height is not positive");
  } else {
    last_error::SetIfEmpty(ErrorCode::kBadData, "the pixels do not fill " + std::to_string(width) +
                                                    " x " + std::to_string(height) +
                                                    " in pixel format " + std::to_string(format) +
                                                    " at a stride of " + std::to_string(stride) +
                                                    " (" + std::to_string(dataSize) +
                                                    " bytes given), or the image is too large");
  }
}

}  // namespace zorvane
