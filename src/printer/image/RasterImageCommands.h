// The complete command stream of the receipt raster-image calls, from the callers' arguments
// as they come (method codes unchecked). nullopt on any failure, so that nothing is sent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane::image {

std::optional<std::vector<uint8_t>> RasterCommandFromData(int32_t targetWidth, int32_t targetHeight,
                                                          const void* data, int32_t size,
                                                          int32_t binarization,
                                                          int32_t compression);

std::optional<std::vector<uint8_t>> RasterCommandFromFile(int32_t targetWidth, int32_t targetHeight,
                                                          const char* path, int32_t binarization,
                                                          int32_t compression);

// `size` is the number of bytes readable at `pixels`; rows beyond it fail the call.
std::optional<std::vector<uint8_t>> RasterCommandFromPixels(const void* pixels, int32_t size,
                                                            int32_t width, int32_t height,
                                                            int32_t stride, int32_t format,
                                                            int32_t binarization,
                                                            int32_t compression);

}  // namespace zorvane::image
