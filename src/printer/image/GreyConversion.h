// Colour to grey: the luma weights 0.299, 0.587, 0.114, fraction dropped; pixels with alpha are
// laid over white first.
#pragma once

#include <cstdint>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

inline uint8_t GreyOf(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint8_t>(0.299 * red + 0.587 * green + 0.114 * blue);
}

// The grey of a pixel with alpha over a white background: alpha 0 is white (255) whatever the
// colour, alpha 255 is the plain grey.
inline uint8_t GreyOverWhite(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  const double opacity = alpha / 255.0;
  const double grey = GreyOf(red, green, blue);
  return static_cast<uint8_t>(grey * opacity + 255.0 * (1.0 - opacity) + 0.5);
}

// The grey image of an RGB image (stride = width).
GreyImage ToGrey(const RgbImage& image);

}  // namespace zorvane::image
