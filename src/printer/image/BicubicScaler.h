// Resampling an RGB image to another size with bicubic convolution.
#pragma once

#include <cstdint>
#include <optional>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

// Each target pixel samples the 4 x 4 source pixels around its centre, mapped back into the
// source, with the cubic kernel k(d) = d^3 - 2d^2 + 1 (d <= 1), -d^3 + 5d^2 - 8d + 4
// (1 < d <= 2); indexes outside the image are clamped to its edge. nullopt when the target is
// empty or larger than the pipeline works on.
std::optional<RgbImage> ScaleBicubic(const RgbImage& source, uint32_t width, uint32_t height);

}  // namespace zorvane::image
