// Encoded image data to a printable bitmap: decode, fit to the target size, grey, binarise,
// clear the pads. Shared by the receipt, page and label commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "printer/image/Binarizer.h"
#include "printer/image/ImageTypes.h"

namespace zorvane::image {

// A bitmap of (width + 7) / 8 bytes per row at the target size (ComputeTargetSize); nullopt
// when no decoder accepts the data, the target size is not positive, or memory runs out.
std::optional<Bitmap> EncodedImageToBitmap(const uint8_t* data, size_t size, int32_t targetWidth,
                                           int32_t targetHeight, Binarization method);

// The same for an image file.
std::optional<Bitmap> ImageFileToBitmap(const char* path, int32_t targetWidth, int32_t targetHeight,
                                        Binarization method);

// The size probe of a file (ProbeImageSize after reading it).
std::optional<ImageInfo> ProbeImageFile(const char* path);

}  // namespace zorvane::image
