#include "printer/image/GreyConversion.h"

namespace zorvane::image {

GreyImage ToGrey(const RgbImage& image) {
  GreyImage grey;
  grey.width = image.width;
  grey.height = image.height;
  grey.stride = image.width;
  grey.pixels.resize(static_cast<size_t>(image.width) * image.height);
  const uint8_t* in = image.pixels.data();
  for (uint8_t& out : grey.pixels) {
    out = GreyOf(in[0], in[1], in[2]);
    in += 3;
  }
  return grey;
}

}  // namespace zorvane::image
