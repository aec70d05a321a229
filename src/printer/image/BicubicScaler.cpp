#include "printer/image/BicubicScaler.h"

#include <array>
#include <cmath>
#include <vector>

#include "printer/image/CheckedSize.h"

namespace zorvane::image {
namespace {

double Kernel(double t) {
  const double d = std::fabs(t);
  if (d <= 1.0) return d * d * d - 2.0 * d * d + 1.0;
  if (d <= 2.0) return -d * d * d + 5.0 * d * d - 8.0 * d + 4.0;
  return 0.0;
}

// The four source indexes and weights along one axis for one target index. Computed once per
// column and once per row: they do not depend on the other axis.
struct Taps {
  std::array<uint32_t, 4> index;
  std::array<double, 4> weight;
};

std::vector<Taps> AxisTaps(uint32_t sourceSize, uint32_t targetSize) {
  std::vector<Taps> taps(targetSize);
  const double ratio = static_cast<double>(sourceSize) / static_cast<double>(targetSize);
  for (uint32_t t = 0; t < targetSize; ++t) {
    const double position = (t + 0.4999999) * ratio - 0.5;
    const double base = std::floor(position);
    const double f = position - base;
    const double w[4] = {Kernel(f + 1.0), Kernel(f), Kernel(1.0 - f), Kernel(2.0 - f)};
    for (int k = 0; k < 4; ++k) {
      const double i = base - 1.0 + k;
      const double clamped = i < 0.0 ? 0.0 : (i >= sourceSize ? sourceSize - 1.0 : i);
      taps[t].index[k] = static_cast<uint32_t>(clamped);
      taps[t].weight[k] = w[k];
    }
  }
  return taps;
}

uint8_t ToChannel(double value) {
  const double rounded = value + 0.5;
  if (rounded <= 0.0) return 0;
  if (rounded >= 255.0) return 255;
  return static_cast<uint8_t>(rounded);
}

}  // namespace

std::optional<RgbImage> ScaleBicubic(const RgbImage& source, uint32_t width, uint32_t height) {
  if (source.width == 0 || source.height == 0) return std::nullopt;
  if (!IsWorkableImageSize(width, height)) return std::nullopt;
  const auto bytes = CheckedMul(width, height, 3);
  if (!bytes) return std::nullopt;
  const std::vector<Taps> columns = AxisTaps(source.width, width);
  const std::vector<Taps> rows = AxisTaps(source.height, height);

  RgbImage target;
  target.width = width;
  target.height = height;
  target.pixels.resize(*bytes);
  const size_t sourceStride = static_cast<size_t>(source.width) * 3;
  uint8_t* out = target.pixels.data();
  for (uint32_t i = 0; i < height; ++i) {
    const Taps& row = rows[i];
    for (uint32_t j = 0; j < width; ++j, out += 3) {
      const Taps& column = columns[j];
      double sum[3] = {0.0, 0.0, 0.0};
      for (int m = 0; m < 4; ++m) {
        const uint8_t* line = source.pixels.data() + row.index[m] * sourceStride;
        for (int n = 0; n < 4; ++n) {
          const double weight = row.weight[m] * column.weight[n];
          const uint8_t* pixel = line + static_cast<size_t>(column.index[n]) * 3;
          sum[0] += pixel[0] * weight;
          sum[1] += pixel[1] * weight;
          sum[2] += pixel[2] * weight;
        }
      }
      out[0] = ToChannel(sum[0]);
      out[1] = ToChannel(sum[1]);
      out[2] = ToChannel(sum[2]);
    }
  }
  return target;
}

}  // namespace zorvane::image
