// The size an image is printed at, from its own size and the caller's wishes.
#pragma once

#include <cstdint>
#include <optional>

namespace zorvane::image {

struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Both target sides positive: exactly that size. One side positive: that side, the other in
// proportion (integer division, fraction dropped). Neither: the image's own size. An image of
// width or height 0 takes the target as given. nullopt when a resulting side is not positive.
std::optional<Size> ComputeTargetSize(uint32_t imageWidth, uint32_t imageHeight,
                                      int32_t targetWidth, int32_t targetHeight);

}  // namespace zorvane::image
