#include "printer/image/GreyConversion.h"

#include <array>

namespace zorvane::image {
namespace {

// The three products of GreyOf for every byte value, worked out once: the sum of three table
// entries is the same double as GreyOf's expression.
struct GreyProducts {
  std::array<double, 256> red, green, blue;

  GreyProducts() {
    for (int value = 0; value < 256; ++value) {
      red[value] = 0.299 * value;
      green[value] = 0.587 * value;
      blue[value] = 0.114 * value;
    }
  }
};

}  // namespace

GreyImage ToGrey(const RgbImage& image) {
  static const GreyProducts products;
  GreyImage grey;
  grey.width = image.width;
  grey.height = image.height;
  grey.stride = image.width;
  grey.pixels.resize(static_cast<size_t>(image.width) * image.height);
  const uint8_t* in = image.pixels.data();
  for (uint8_t& out : grey.pixels) {
    out = static_cast<uint8_t>(products.red[in[0]] + products.green[in[1]] + products.blue[in[2]]);
    in += 3;
  }
  return grey;
}

}  // namespace zorvane::image
