#include "printer/image/BicubicScaler.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "printer/image/CheckedSize.h"
#include "util/library_thread.h"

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

// The source rows that one target row reads, as doubles: a target row needs four, and
// neighbouring target rows share most of them, so each source row is converted about once.
class SourceRows {
 public:
  explicit SourceRows(const RgbImage& source)
      : source_(source),
        rowValues_(static_cast<size_t>(source.width) * 3),
        values_(kSlots * rowValues_) {
    held_.fill(kNone);
  }

  // Makes the rows of `taps` present; afterwards Row() finds each of them.
  void Prepare(const Taps& taps) {
    std::array<bool, kSlots> needed{};
    for (const uint32_t row : taps.index)
      for (size_t slot = 0; slot < kSlots; ++slot)
        if (held_[slot] == row) needed[slot] = true;
    for (const uint32_t row : taps.index) {
      if (Find(row) != nullptr) continue;
      size_t slot = 0;
      while (needed[slot])
        ++slot;
      needed[slot] = true;
      held_[slot] = row;
      const uint8_t* in = source_.pixels.data() + static_cast<size_t>(row) * rowValues_;
      double* out = values_.data() + slot * rowValues_;
      for (size_t k = 0; k < rowValues_; ++k)
        out[k] = in[k];
    }
  }

  const double* Row(uint32_t row) const { return Find(row); }

 private:
  static constexpr size_t kSlots = 4;
  static constexpr uint32_t kNone = UINT32_MAX;

  const double* Find(uint32_t row) const {
    for (size_t slot = 0; slot < kSlots; ++slot)
      if (held_[slot] == row) return values_.data() + slot * rowValues_;
    return nullptr;
  }

  const RgbImage& source_;
  size_t rowValues_;
  std::vector<double> values_;
  std::array<uint32_t, kSlots> held_;
};

using DoublePair = double __attribute__((vector_size(16)));

// One target pixel from the 16 source pixels around it. Red and green are the two lanes of a
// pair, blue is on its own; each channel adds up its 16 products in the same order as working
// one channel at a time would. Inlined twice per step so that two pixels' sums run side by side.
inline __attribute__((always_inline)) void ScalePixel(const double* const lines[4], const Taps& row,
                                                      const Taps& column, uint8_t* out) {
  DoublePair redGreen = {0.0, 0.0};
  double blue = 0.0;
  for (int m = 0; m < 4; ++m) {
    for (int n = 0; n < 4; ++n) {
      const double weight = row.weight[m] * column.weight[n];
      const double* pixel = lines[m] + static_cast<size_t>(column.index[n]) * 3;
      DoublePair pair;
      std::memcpy(&pair, pixel, sizeof pair);
      redGreen += pair * DoublePair{weight, weight};
      blue += pixel[2] * weight;
    }
  }
  out[0] = ToChannel(redGreen[0]);
  out[1] = ToChannel(redGreen[1]);
  out[2] = ToChannel(blue);
}

// Target rows first to last (exclusive) into `out`, the whole target's pixels.
void ScaleRows(const RgbImage& source, const std::vector<Taps>& rows,
               const std::vector<Taps>& columns, uint32_t first, uint32_t last, uint8_t* out) {
  SourceRows sourceRows(source);
  out += static_cast<size_t>(first) * columns.size() * 3;
  for (uint32_t i = first; i < last; ++i) {
    const Taps& row = rows[i];
    sourceRows.Prepare(row);
    const double* lines[4];
    for (int m = 0; m < 4; ++m)
      lines[m] = sourceRows.Row(row.index[m]);
    for (const Taps& column : columns) {
      ScalePixel(lines, row, column, out);
      out += 3;
    }
  }
}

// From this many target pixels on, the work is split over two threads; below it a thread
// would cost more than it saves.
constexpr uint64_t kSharedPixels = 1u << 16;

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
  // Target rows do not depend on each other: a large picture is shared with a second thread,
  // which takes the lower half. When no thread can be started, this one does all of it.
  const auto scaleRows = [&](uint32_t first, uint32_t last) {
    ScaleRows(source, rows, columns, first, last, target.pixels.data());
  };
  const uint32_t half = height / 2;
  LibraryThread lowerHalf;
  if (uint64_t{width} * height >= kSharedPixels) {
    lowerHalf.Start([&] { scaleRows(half, height); });
  }
  scaleRows(0, lowerHalf.Joinable() ? half : height);
  lowerHalf.Join();
  return target;
}

}  // namespace zorvane::image
