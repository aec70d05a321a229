#include "printer/image/Binarizer.h"

#include <algorithm>
#include <vector>

#include "printer/image/CheckedSize.h"

namespace zorvane::image {
namespace {

// A Bayer matrix, except at row 15 column 0 (254 instead of 255): no entry is 255, so white
// never prints, and every entry is at least 0, so black always prints.
constexpr uint8_t kDitherMatrix[16][16] = {
    {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170},
    {192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106},
    {48, 176, 16, 144, 56, 184, 24, 152, 50, 178, 18, 146, 58, 186, 26, 154},
    {240, 112, 208, 80, 248, 120, 216, 88, 242, 114, 210, 82, 250, 122, 218, 90},
    {12, 140, 44, 172, 4, 132, 36, 164, 14, 142, 46, 174, 6, 134, 38, 166},
    {204, 76, 236, 108, 196, 68, 228, 100, 206, 78, 238, 110, 198, 70, 230, 102},
    {60, 188, 28, 156, 52, 180, 20, 148, 62, 190, 30, 158, 54, 182, 22, 150},
    {252, 124, 220, 92, 244, 116, 212, 84, 254, 126, 222, 94, 246, 118, 214, 86},
    {3, 131, 35, 163, 11, 139, 43, 171, 1, 129, 33, 161, 9, 137, 41, 169},
    {195, 67, 227, 99, 203, 75, 235, 107, 193, 65, 225, 97, 201, 73, 233, 105},
    {51, 179, 19, 147, 59, 187, 27, 155, 49, 177, 17, 145, 57, 185, 25, 153},
    {243, 115, 211, 83, 251, 123, 219, 91, 241, 113, 209, 81, 249, 121, 217, 89},
    {15, 143, 47, 175, 7, 135, 39, 167, 13, 141, 45, 173, 5, 133, 37, 165},
    {207, 79, 239, 111, 199, 71, 231, 103, 205, 77, 237, 109, 197, 69, 229, 101},
    {63, 191, 31, 159, 55, 183, 23, 151, 61, 189, 29, 157, 53, 181, 21, 149},
    {254, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 245, 117, 213, 85},
};

void SetDot(Bitmap& bitmap, uint32_t row, uint32_t column) {
  bitmap.bits[row * bitmap.rowBytes + column / 8] |= static_cast<uint8_t>(0x80u >> (column % 8));
}

const uint8_t* GreyRow(const GreyImage& grey, uint32_t row) {
  return grey.pixels.data() + row * grey.stride;
}

void OrderedDither(const GreyImage& grey, Bitmap& bitmap) {
  for (uint32_t i = 0; i < grey.height; ++i) {
    const uint8_t* line = GreyRow(grey, i);
    const uint8_t* thresholds = kDitherMatrix[i % 16];
    for (uint32_t j = 0; j < grey.width; ++j) {
      if (thresholds[j % 16] >= line[j]) SetDot(bitmap, i, j);
    }
  }
}

// A dot wherever the grey is strictly darker than the image's mean, so a uniform image
// prints nothing.
void MeanThreshold(const GreyImage& grey, Bitmap& bitmap) {
  double sum = 0.0;
  for (uint32_t i = 0; i < grey.height; ++i) {
    const uint8_t* line = GreyRow(grey, i);
    for (uint32_t j = 0; j < grey.width; ++j)
      sum += line[j];
  }
  const double mean = sum / grey.width / grey.height;
  for (uint32_t i = 0; i < grey.height; ++i) {
    const uint8_t* line = GreyRow(grey, i);
    for (uint32_t j = 0; j < grey.width; ++j) {
      if (line[j] < mean) SetDot(bitmap, i, j);
    }
  }
}

// Serpentine error diffusion over two rows below: even rows run left to right, odd rows right
// to left; the error is shared out in 44ths (columns counted in the direction of travel):
//
//            *  6  4
//      3  5  6  5  3
//      1  3  4  3  1
//
// Shares that fall outside the image are dropped. Each share is (error x weight) / 44 in double
// precision and every cell takes its shares in the order the pixels are visited, so the result
// is the same dot for dot as working on a whole-image array of doubles. Only three rows are
// kept: the current one and the two that receive shares, each with two spare cells at both ends
// where the shares that fall outside the image land and are never read.
constexpr int64_t kSpare = 2;

using DoublePair = double __attribute__((vector_size(16)));

struct Shares {
  double w1, w3, w4, w5, w6;
};

// The shares with weights 1, 3, 4 and 5 are worked out two at a time; lane by lane that is
// the same multiplication and division as one at a time.
Shares ShareOut(double error) {
  const DoublePair errors = {error, error};
  const DoublePair low = (errors * DoublePair{1.0, 3.0}) / DoublePair{44.0, 44.0};
  const DoublePair high = (errors * DoublePair{4.0, 5.0}) / DoublePair{44.0, 44.0};
  return {low[0], low[1], high[0], high[1], error * 6.0 / 44.0};
}

class DiffusionRows {
 public:
  explicit DiffusionRows(const GreyImage& grey)
      : grey_(grey), span_(static_cast<int64_t>(grey.width) + 2 * kSpare), cells_(3 * span_) {
    Load(0);
    Load(1);
  }

  // The buffer of `row`, indexable from -2 to width + 1.
  double* Row(int64_t row) { return cells_.data() + (row % 3) * span_ + kSpare; }

  // Fills the buffer of `row` with that row's grey values (zeros past the last row).
  void Load(int64_t row) {
    double* cells = Row(row) - kSpare;
    std::fill(cells, cells + span_, 0.0);
    if (row >= grey_.height) return;
    const uint8_t* line = GreyRow(grey_, static_cast<uint32_t>(row));
    for (uint32_t j = 0; j < grey_.width; ++j)
      cells[kSpare + j] = line[j];
  }

 private:
  const GreyImage& grey_;
  int64_t span_;
  std::vector<double> cells_;
};

void ErrorDiffusion(const GreyImage& grey, Bitmap& bitmap) {
  DiffusionRows rows(grey);
  const int64_t width = grey.width;
  for (int64_t i = 0; i < grey.height; ++i) {
    rows.Load(i + 2);
    const double* current = rows.Row(i);
    double* below = rows.Row(i + 1);
    double* twoBelow = rows.Row(i + 2);
    uint8_t* dots = bitmap.bits.data() + static_cast<size_t>(i) * bitmap.rowBytes;
    const int64_t step = i % 2 == 0 ? 1 : -1;
    int64_t j = step > 0 ? 0 : width - 1;
    // The next two cells of this row travel in registers: the one after the current pixel
    // takes its 6/44 share at once, so the running value never waits on memory.
    double next = current[j];
    double afterNext = current[j + step];
    for (int64_t n = 0; n < width; ++n, j += step) {
      const double value = next;
      const bool dot = value < 128.0;
      if (dot) dots[j / 8] |= static_cast<uint8_t>(0x80u >> (j % 8));
      const Shares share = ShareOut(dot ? value : value - 255.0);
      next = afterNext + share.w6;
      afterNext = current[j + 2 * step] + share.w4;
      below[j - 2 * step] += share.w3;
      below[j - step] += share.w5;
      below[j] += share.w6;
      below[j + step] += share.w5;
      below[j + 2 * step] += share.w3;
      twoBelow[j - 2 * step] += share.w1;
      twoBelow[j - step] += share.w3;
      twoBelow[j] += share.w4;
      twoBelow[j + step] += share.w3;
      twoBelow[j + 2 * step] += share.w1;
    }
  }
}

}  // namespace

std::optional<Binarization> BinarizationFromCode(int32_t code) {
  switch (code) {
    case 0:
      return Binarization::kOrderedDither;
    case 1:
      return Binarization::kMeanThreshold;
    case 2:
      return Binarization::kErrorDiffusion;
    default:
      return std::nullopt;
  }
}

uint8_t DitherThreshold(uint32_t row, uint32_t column) {
  return kDitherMatrix[row % 16][column % 16];
}

std::optional<Bitmap> Binarize(const GreyImage& grey, Binarization method) {
  if (!IsWorkableImageSize(grey.width, grey.height) || grey.stride < grey.width)
    return std::nullopt;
  Bitmap bitmap;
  bitmap.width = grey.width;
  bitmap.height = grey.height;
  bitmap.rowBytes = BitmapRowBytes(grey.width);
  const auto bytes = CheckedMul(bitmap.rowBytes, grey.height);
  if (!bytes) return std::nullopt;
  bitmap.bits.assign(*bytes, 0);
  switch (method) {
    case Binarization::kOrderedDither:
      OrderedDither(grey, bitmap);
      return bitmap;
    case Binarization::kMeanThreshold:
      MeanThreshold(grey, bitmap);
      return bitmap;
    case Binarization::kErrorDiffusion:
      ErrorDiffusion(grey, bitmap);
      return bitmap;
  }
  return std::nullopt;
}

}  // namespace zorvane::image
