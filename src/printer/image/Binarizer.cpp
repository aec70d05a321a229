#include "printer/image/Binarizer.h"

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
// to left; the error is shared out in 44ths with the weights below (columns counted in the
// direction of travel). Shares that fall outside the image are dropped.
struct Share {
  int rowOffset;
  int columnOffset;
  double weight;
};
constexpr Share kShares[] = {
    {0, 1, 6}, {0, 2, 4},  {1, -2, 3}, {1, -1, 5}, {1, 0, 6}, {1, 1, 5},
    {1, 2, 3}, {2, -2, 1}, {2, -1, 3}, {2, 0, 4},  {2, 1, 3}, {2, 2, 1},
};

bool ErrorDiffusion(const GreyImage& grey, Bitmap& bitmap) {
  const auto cells = CheckedMul(grey.width, grey.height);
  if (!cells) return false;
  std::vector<double> values(*cells);
  const int64_t width = grey.width;
  const int64_t height = grey.height;
  for (int64_t i = 0; i < height; ++i) {
    const uint8_t* line = GreyRow(grey, static_cast<uint32_t>(i));
    for (int64_t j = 0; j < width; ++j)
      values[i * width + j] = line[j];
  }
  for (int64_t i = 0; i < height; ++i) {
    const bool leftToRight = i % 2 == 0;
    const int64_t step = leftToRight ? 1 : -1;
    for (int64_t n = 0; n < width; ++n) {
      const int64_t j = leftToRight ? n : width - 1 - n;
      double& value = values[i * width + j];
      const double chosen = value < 128.0 ? 0.0 : 255.0;
      const double error = value - chosen;
      value = chosen;
      for (const Share& share : kShares) {
        const int64_t row = i + share.rowOffset;
        const int64_t column = j + share.columnOffset * step;
        if (row >= height || column < 0 || column >= width) continue;
        values[row * width + column] += error * share.weight / 44.0;
      }
    }
  }
  for (int64_t i = 0; i < height; ++i) {
    for (int64_t j = 0; j < width; ++j) {
      if (values[i * width + j] <= 127.0)
        SetDot(bitmap, static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
  }
  return true;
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
  if (grey.width == 0 || grey.height == 0 || grey.stride < grey.width) return std::nullopt;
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
      if (!ErrorDiffusion(grey, bitmap)) return std::nullopt;
      return bitmap;
  }
  return std::nullopt;
}

}  // namespace zorvane::image
