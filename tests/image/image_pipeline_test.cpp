// The steps of the image pipeline on their own: target size, bicubic scaling, grey, the three
// binarisations, pixel formats and pad clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "printer/image/BicubicScaler.h"
#include "printer/image/Binarizer.h"
#include "printer/image/GreyConversion.h"
#include "printer/image/PixelFormats.h"
#include "printer/image/TargetSize.h"

namespace zorvane::image {
namespace {

// One row of the table below. The targets are signed because negative values are valid input,
// while the image and expected sizes are unsigned.
struct TargetCase {
  uint32_t imageWidth, imageHeight;
  int32_t targetWidth, targetHeight;
  uint32_t width, height;  // 0 x 0: the call fails
};

TEST(TargetSize, FollowsTheRuleForEveryCombination) {
  const TargetCase cases[] = {
      {400, 300, 384, 0, 384, 288},  // width given: height in proportion, fraction dropped
      {400, 300, 0, 150, 200, 150},  // height given
      {400, 300, 0, 0, 400, 300},    // neither: own size
      {400, 300, 100, 50, 100, 50},  // both: aspect ratio not kept
      {400, 300, -5, -1, 400, 300},  // negative counts as not given
      {400, 300, 7, -1, 7, 5},       // 300 * 7 / 400 = 5.25
      {0, 0, 10, 20, 10, 20},        // an image without size takes the target as given
      {0, 0, 0, 5, 0, 0},            // ... and fails when that is not positive
      {1000, 1, 1, 0, 0, 0},         // 1 * 1 / 1000 = 0: fails
      {3, 1000, 1, 0, 1, 333},
  };
  for (const TargetCase& c : cases) {
    const auto size = ComputeTargetSize(c.imageWidth, c.imageHeight, c.targetWidth, c.targetHeight);
    SCOPED_TRACE(testing::Message() << c.imageWidth << "x" << c.imageHeight << " -> "
                                    << c.targetWidth << "," << c.targetHeight);
    // An expected width of 0 alone marks a row that must fail; its expected height is never
    // compared.
    if (c.width == 0) {
      EXPECT_FALSE(size.has_value());
    } else {
      // Stops the test before an empty result is dereferenced on the next line.
      ASSERT_TRUE(size.has_value());
      EXPECT_EQ(size->width, c.width);
      EXPECT_EQ(size->height, c.height);
    }
  }
}

TEST(TargetSize, HugeProportionsFailInsteadOfWrapping) {
  // The height would be 4294967295 * 2147483647 / 1, just under 2^63. That fits 64 bits but not a
  // 32-bit height; cut to 32 bits it would pass for a plausible 2147483649.
  EXPECT_FALSE(ComputeTargetSize(1, 0xFFFFFFFFu, 0x7FFFFFFF, 0).has_value());
}

TEST(Grey, UsesTheLumaWeightsWithTheFractionDropped) {
  // White must come out as exactly 255 although the fraction is dropped: a weighted sum that fell
  // a hair short would give 254, and ordered dithering would then print dots on white paper.
  EXPECT_EQ(GreyOf(255, 255, 255), 255);
  EXPECT_EQ(GreyOf(0, 0, 0), 0);
  EXPECT_EQ(GreyOf(255, 0, 0), 76);   // 76.245
  EXPECT_EQ(GreyOf(0, 255, 0), 149);  // 149.685
  EXPECT_EQ(GreyOf(0, 0, 255), 29);   // 29.07
}

TEST(Grey, AnImageGetsTheGreyOfEachPixel) {
  // Every red and green pair, with blues from a noise source.
  std::mt19937 random(5);
  // Red is the row and green the column, so pixel (x, y) has green x and red y.
  RgbImage image{256, 256, {}};
  for (int red = 0; red < 256; ++red)
    for (int green = 0; green < 256; ++green)
      image.pixels.insert(
          image.pixels.end(),
          {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(random())});
  // Holds the whole-image conversion to the single-pixel function, so a faster path in ToGrey has
  // to agree with GreyOf exactly, not just closely.
  const GreyImage grey = ToGrey(image);
  // One byte per pixel with no row padding, which lets a single index address both images in the
  // loop below.
  ASSERT_EQ(grey.pixels.size(), 256u * 256u);
  for (size_t i = 0; i < grey.pixels.size(); ++i) {
    const uint8_t* rgb = &image.pixels[i * 3];
    ASSERT_EQ(grey.pixels[i], GreyOf(rgb[0], rgb[1], rgb[2])) << i;
  }
}

TEST(Grey, AlphaIsLaidOverWhite) {
  // At full opacity an equal-channel colour must come back unchanged, and at alpha 0 the colour
  // must have no influence at all.
  for (const uint8_t c : {0, 90, 255}) {
    EXPECT_EQ(GreyOverWhite(c, 255 - c, c, 0), 255) << "alpha 0 is white whatever the colour";
    EXPECT_EQ(GreyOverWhite(c, c, c, 255), c);
  }
  EXPECT_EQ(GreyOverWhite(0, 0, 0, 128), 127);  // 255 * 127/255 + 0.5 = 127.5
}

// The Bayer matrix formula from which the threshold table comes.
uint32_t Bayer(uint32_t i, uint32_t j) {
  // Interleaves the bits of i ^ j and i, with the lowest coordinate bits given the highest weight,
  // so neighbours get thresholds far apart. For (0, 1) only k = 0 counts: 2 << 6 = 128. (1, 1)
  // gives 1 << 6 = 64 and (1, 0) gives 3 << 6 = 192.
  uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const uint32_t bitXor = ((i ^ j) >> k) & 1, bitI = (i >> k) & 1;
    value += (2 * bitXor + bitI) << (2 * (3 - k));
  }
  return value;
}

TEST(OrderedDither, MatrixIsBayerWithoutAn255Entry) {
  for (uint32_t i = 0; i < 16; ++i) {
    for (uint32_t j = 0; j < 16; ++j) {
      // The formula gives 3 * (64 + 16 + 4 + 1) = 255 at (15, 0). A dot prints when the threshold
      // is >= the grey, so an entry of 255 would print on pure white; 254 prevents that.
      const uint32_t expected = (i == 15 && j == 0) ? 254 : Bayer(i, j);
      EXPECT_EQ(DitherThreshold(i, j), expected) << i << "," << j;
      // The matrix repeats every 16 rows and columns, so callers may pass image coordinates
      // without reducing them first.
      EXPECT_EQ(DitherThreshold(i + 16, j + 32), expected);
    }
  }
}

GreyImage Uniform(uint32_t width, uint32_t height, uint8_t grey) {
  // The stride equals the width here; tests that need padded rows build their image by hand.
  return GreyImage{width, height, width, std::vector<uint8_t>(size_t{width} * height, grey)};
}

// A horizontal ramp from black at the left to white at the right.
GreyImage Ramp(uint32_t width, uint32_t height) {
  // The width must be at least 2, because the ramp divides by width - 1 so that the last column
  // reaches exactly 255.
  GreyImage image = Uniform(width, height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      image.pixels[y * width + x] = static_cast<uint8_t>(x * 255 / (width - 1));
  return image;
}

bool Dot(const Bitmap& bitmap, uint32_t x, uint32_t y) {
  // The leftmost dot is the most significant bit and a set bit prints. For x = 9 this reads byte 1
  // of the row, bit 6.
  return (bitmap.bits[y * bitmap.rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

size_t DotCount(const Bitmap& bitmap) {
  // Counts only columns inside the width, so stray pad bits don't show up here and need a check of
  // their own.
  size_t count = 0;
  for (uint32_t y = 0; y < bitmap.height; ++y)
    for (uint32_t x = 0; x < bitmap.width; ++x)
      count += Dot(bitmap, x, y);
  return count;
}

const Binarization kMethods[] = {Binarization::kOrderedDither, Binarization::kMeanThreshold,
                                 Binarization::kErrorDiffusion};

TEST(Binarize, WhitePrintsNothingWithEveryMethod) {
  for (const Binarization method : kMethods) {
    const auto bitmap = Binarize(Uniform(37, 19, 255), method);
    ASSERT_TRUE(bitmap);
    // 37 dots need 4 full bytes and 5 bits of a fifth.
    EXPECT_EQ(bitmap->rowBytes, 5u);
    EXPECT_EQ(DotCount(*bitmap), 0u) << static_cast<int>(method);
  }
}

TEST(Binarize, BlackPrintsEveryDotExceptWithTheMeanThreshold) {
  for (const Binarization method : kMethods) {
    const auto bitmap = Binarize(Uniform(37, 19, 0), method);
    ASSERT_TRUE(bitmap);
    // In an all-black image the mean is 0 and no pixel is strictly darker than it, so the mean
    // threshold prints nothing. The pad check below masks with 0x07 because the fifth byte holds 5
    // dots and 3 pad bits.
    const size_t expected = method == Binarization::kMeanThreshold ? 0 : 37u * 19u;
    EXPECT_EQ(DotCount(*bitmap), expected) << static_cast<int>(method);
    // Pad bits to the right of the width stay clear.
    for (uint32_t y = 0; y < 19; ++y)
      EXPECT_EQ(bitmap->bits[y * 5 + 4] & 0x07, 0);
  }
}

TEST(Binarize, OrderedDitherComparesTheMatrixWithTheGrey) {
  // 64 x 40 covers the 16 x 16 matrix four times across and two and a half times down, so its
  // repetition is checked as well.
  const GreyImage ramp = Ramp(64, 40);
  const auto bitmap = Binarize(ramp, Binarization::kOrderedDither);
  ASSERT_TRUE(bitmap);
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      ASSERT_EQ(Dot(*bitmap, x, y), DitherThreshold(y, x) >= ramp.pixels[y * 64 + x]);
}

TEST(Binarize, MeanThresholdPrintsWhatIsStrictlyDarkerThanTheMean) {
  const GreyImage ramp = Ramp(51, 3);  // values 0, 5, ..., 255: mean 127.5
  const auto bitmap = Binarize(ramp, Binarization::kMeanThreshold);
  ASSERT_TRUE(bitmap);
  // The greys beside the middle are 127 at x = 25 and 132 at x = 26, so dots 0 to 25 print and the
  // rest stay white.
  for (uint32_t x = 0; x < 51; ++x)
    EXPECT_EQ(Dot(*bitmap, x, 1), ramp.pixels[x] < 127.5) << x;
}

TEST(Binarize, ErrorDiffusionKeepsTheAverageDarkness) {
  for (const uint8_t grey : {32, 64, 128, 192, 224}) {
    const auto bitmap = Binarize(Uniform(96, 96, grey), Binarization::kErrorDiffusion);
    ASSERT_TRUE(bitmap);
    // The share of printed dots should match the darkness: grey 64 gives (255 - 64) / 255 = 0.749.
    // The tolerance leaves room for error lost at the image edges.
    const double share = static_cast<double>(DotCount(*bitmap)) / (96 * 96);
    EXPECT_NEAR(share, (255.0 - grey) / 255.0, 0.03) << int{grey};
  }
  const auto ramp = Binarize(Ramp(128, 32), Binarization::kErrorDiffusion);
  ASSERT_TRUE(ramp);
  size_t leftHalf = 0, rightHalf = 0;
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 128; ++x)
      (x < 64 ? leftHalf : rightHalf) += Dot(*ramp, x, y);
  // The left half averages about 75% darkness and the right about 25%, a ratio near 3, so a factor
  // of 2 leaves a margin.
  EXPECT_GT(leftHalf, 2 * rightHalf);
}

TEST(Binarize, ErrorDiffusionSharesTheErrorAheadInTheDirectionOfTravel) {
  // One row, left to right: 100 -> 0 (error 100: +13.6 and +9.1 ahead), 213.6 -> 255
  // (error -41.4: -5.6 ahead), 53.5 -> 0.
  GreyImage row{3, 1, 3, {100, 200, 50}};
  auto bitmap = Binarize(row, Binarization::kErrorDiffusion);
  ASSERT_TRUE(bitmap);
  // 0xA0 is binary 101 in the top three bits: the first and third dots print.
  EXPECT_EQ(bitmap->bits[0], 0xA0);
  // Row 1 runs right to left: 140 -> 255 pushes -15.7 and -10.5 to its left, so 130 and 120
  // both end below 128. Left to right it would print only the first dot (0x80).
  GreyImage twoRows{3, 2, 3, {255, 255, 255, 120, 130, 140}};
  bitmap = Binarize(twoRows, Binarization::kErrorDiffusion);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->bits[0], 0x00);
  // Row 0 is pure white and passes no error down. In row 1, 130 - 15.7 = 114.3 prints and sends
  // +15.6 on, so the last pixel ends at 120 - 10.5 + 15.6 = 125.1 and prints too: dots 0 and 1,
  // 0xC0.
  EXPECT_EQ(bitmap->bits[1], 0xC0);
}

TEST(Binarize, ErrorDiffusionReachesTwoRowsDown) {
  // One column: 100 -> 0 sends +13.6 (6/44) one row down and +9.1 (4/44) two rows down;
  // 133.6 -> 255 sends -16.6 down. 140 + 9.1 - 16.6 = 132.5 stays white; without the share
  // from two rows up it would be 123.4 and print.
  GreyImage column{1, 3, 1, {100, 120, 140}};
  // With a single column all sideways shares fall outside the image, which leaves just the two
  // straight-down weights in play.
  const auto bitmap = Binarize(column, Binarization::kErrorDiffusion);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->bits, (std::vector<uint8_t>{0x80, 0x00, 0x00}));
}

// The diffusion rule read literally: a whole-image array of doubles, every share computed
// and bounds-checked on its own.
std::vector<bool> LiteralErrorDiffusion(const GreyImage& grey) {
  // The row counts downwards and the column counts in the direction of travel, so a right-to-left
  // row mirrors it.
  struct Share {
    int row, column;
    double weight;
  };
  // The weights add up to 44, the divisor used below. No share points back at a pixel that is
  // already decided: in the current row the columns are positive, and the others lie in later
  // rows.
  const Share shares[] = {{0, 1, 6}, {0, 2, 4},  {1, -2, 3}, {1, -1, 5}, {1, 0, 6}, {1, 1, 5},
                          {1, 2, 3}, {2, -2, 1}, {2, -1, 3}, {2, 0, 4},  {2, 1, 3}, {2, 2, 1}};
  // Signed types, because a share can aim at column -1 or -2; unsigned arithmetic would wrap
  // instead of failing the column >= 0 test.
  const int64_t w = grey.width, h = grey.height;
  std::vector<double> values(w * h);
  for (int64_t i = 0; i < h; ++i)
    for (int64_t j = 0; j < w; ++j)
      values[i * w + j] = grey.pixels[i * grey.stride + j];
  for (int64_t i = 0; i < h; ++i) {
    const int64_t step = i % 2 == 0 ? 1 : -1;
    for (int64_t n = 0; n < w; ++n) {
      const int64_t j = step > 0 ? n : w - 1 - n;
      // The decision uses the grey plus all error received so far. A value of exactly 128 becomes
      // white.
      const double chosen = values[i * w + j] < 128.0 ? 0.0 : 255.0;
      const double error = values[i * w + j] - chosen;
      // Overwriting is fine because later shares land only on undecided pixels; the final array
      // therefore holds nothing but 0 and 255, which the dots are read from.
      values[i * w + j] = chosen;
      for (const Share& share : shares) {
        // The row needs no lower bound since shares never go up. A share that falls outside the
        // image is dropped, not handed to another pixel.
        const int64_t row = i + share.row, column = j + share.column * step;
        if (row < h && column >= 0 && column < w)
          values[row * w + column] += error * share.weight / 44.0;
      }
    }
  }
  std::vector<bool> dots(values.size());
  for (size_t k = 0; k < values.size(); ++k)
    dots[k] = values[k] <= 127.0;
  return dots;
}

TEST(Binarize, ErrorDiffusionGivesTheDotsOfTheLiteralRule) {
  std::mt19937 random(2024);
  // Widths of 1 and 2 make the two-column shares cross an edge at every pixel, and single-row
  // images drop everything sent down.
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {1, 6},   {2, 2},  {3, 7},
                                                 {5, 1}, {37, 19}, {64, 3}, {211, 157}};
  for (const auto& [width, height] : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      // Each row has three pad bytes of 7, nearly black, so reading past the width or mistaking
      // the stride would change the dots.
      GreyImage grey{width, height, width + 3, std::vector<uint8_t>((width + 3) * height, 7)};
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
          const uint8_t noise = static_cast<uint8_t>(random());
          // Noise, a ramp, greys of 127 to 129 around the 128 decision point, and a flat 128.
          // Dividing by the width, not width - 1, keeps the ramp valid for one-pixel images.
          const uint8_t values[] = {noise, static_cast<uint8_t>(x * 255 / width),
                                    static_cast<uint8_t>(127 + noise % 3), 128};
          grey.pixels[y * grey.stride + x] = values[kind];
        }
      const auto bitmap = Binarize(grey, Binarization::kErrorDiffusion);
      ASSERT_TRUE(bitmap);
      const std::vector<bool> expected = LiteralErrorDiffusion(grey);
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          ASSERT_EQ(Dot(*bitmap, x, y), expected[y * width + x])
              << width << "x" << height << " kind " << kind << " at " << x << "," << y;
    }
  }
}

TEST(Binarize, UsesTheStrideOfTheGreyImage) {
  // Taking the width as the stride would read the two 9s as row 1 and print both dots there, 0xC0
  // instead of 0x40.
  GreyImage image{2, 2, 4, {0, 255, 9, 9, 255, 0, 9, 9}};
  const auto bitmap = Binarize(image, Binarization::kOrderedDither);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->bits, (std::vector<uint8_t>{0x80, 0x40}));
}

TEST(Bicubic, UpscalesTwoPixelsWithTheCubicKernel) {
  // Black and white side by side, four times wider: the kernel gives 0, 63.75, 191.25 and
  // (after clamping) 255, rounded with +0.5 and the fraction dropped.
  RgbImage source{2, 1, {0, 0, 0, 255, 255, 255}};
  // Target column 1 lies at source x = 1.5 * 0.5 - 0.5 = 0.25. The white pixel and its repeated
  // edge weigh 0.297 - 0.047 = 0.25, hence 63.75. Column 0 comes to about -35.9 and is clamped to
  // 0.
  const auto scaled = ScaleBicubic(source, 4, 1);
  ASSERT_TRUE(scaled);
  const std::vector<uint8_t> expected = {0, 0, 0, 64, 64, 64, 191, 191, 191, 255, 255, 255};
  EXPECT_EQ(scaled->pixels, expected);
}

TEST(Bicubic, KeepsAUniformColourAtAnySize) {
  RgbImage source{7, 5, {}};
  for (int i = 0; i < 35; ++i)
    source.pixels.insert(source.pixels.end(), {10, 128, 250});
  for (const auto& [w, h] : std::vector<std::pair<uint32_t, uint32_t>>{{3, 2}, {20, 13}, {1, 1}}) {
    // The four kernel weights add up to 1 at any offset, so a flat colour must survive; the
    // rounding absorbs small floating-point losses.
    const auto scaled = ScaleBicubic(source, w, h);
    ASSERT_TRUE(scaled);
    for (size_t i = 0; i < scaled->pixels.size(); i += 3) {
      ASSERT_EQ(scaled->pixels[i], 10);
      ASSERT_EQ(scaled->pixels[i + 1], 128);
      ASSERT_EQ(scaled->pixels[i + 2], 250);
    }
  }
}

// The scaling rule read literally, one target channel at a time.
uint8_t LiteralBicubic(const RgbImage& source, uint32_t w, uint32_t h, uint32_t i, uint32_t j,
                       int channel) {
  // The kernel is 1 at distance 0 and 0 at distances 1 and 2, and negative in between those last
  // two, which is why results can overshoot 0 to 255.
  const auto k = [](double t) {
    const double d = std::fabs(t);
    if (d <= 1.0) return d * d * d - 2.0 * d * d + 1.0;
    if (d <= 2.0) return -d * d * d + 5.0 * d * d - 8.0 * d + 4.0;
    return 0.0;
  };
  // Repeats the edge pixel outside the image. The index stays a double until it is known not to be
  // negative, because converting a negative double to unsigned is undefined.
  const auto clamp = [](double index, uint32_t size) {
    return index < 0 ? 0u : index >= size ? size - 1 : static_cast<uint32_t>(index);
  };
  // Maps the target pixel's centre into the source. With equal widths x is j - 0.0000001, so floor
  // gives j - 1 and the fraction is almost 1; nearly all weight then falls on the third sample,
  // which is column j.
  const double x = (j + 0.4999999) * (static_cast<double>(source.width) / w) - 0.5;
  const double y = (i + 0.4999999) * (static_cast<double>(source.height) / h) - 0.5;
  const double fx = x - std::floor(x), fy = y - std::floor(y);
  // Distances from x to the columns floor(x) - 1 up to floor(x) + 2, in the order in which n
  // visits them below.
  const double wx[4] = {k(fx + 1), k(fx), k(1 - fx), k(2 - fx)};
  const double wy[4] = {k(fy + 1), k(fy), k(1 - fy), k(2 - fy)};
  double sum = 0.0;
  for (int m = 0; m < 4; ++m) {
    const uint32_t row = clamp(std::floor(y) - 1 + m, source.height);
    for (int n = 0; n < 4; ++n) {
      const uint32_t column = clamp(std::floor(x) - 1 + n, source.width);
      sum += source.pixels[(row * source.width + column) * 3 + channel] * (wy[m] * wx[n]);
    }
  }
  sum += 0.5;
  // Clamps before the conversion, since a double outside the range of uint8_t has no defined
  // result.
  return sum <= 0 ? 0 : sum >= 255 ? 255 : static_cast<uint8_t>(sum);
}

TEST(Bicubic, GivesTheValuesOfTheLiteralRule) {
  std::mt19937 random(77);
  RgbImage source{23, 17, std::vector<uint8_t>(23 * 17 * 3)};
  for (uint8_t& value : source.pixels)
    value = static_cast<uint8_t>(random());
  // 300 x 220 is large enough to be shared between two threads.
  const std::pair<uint32_t, uint32_t> targets[] = {{11, 8}, {46, 34}, {5, 29},
                                                   {1, 1},  {64, 3},  {300, 220}};
  for (const auto& [w, h] : targets) {
    // The comparison below has no tolerance, so reordering or regrouping the scaler's arithmetic
    // can fail here if it moves a sum across a rounding boundary.
    const auto scaled = ScaleBicubic(source, w, h);
    ASSERT_TRUE(scaled);
    for (uint32_t i = 0; i < h; ++i)
      for (uint32_t j = 0; j < w; ++j)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(scaled->pixels[(i * w + j) * 3 + c], LiteralBicubic(source, w, h, i, j, c))
              << w << "x" << h << " at " << j << "," << i << " channel " << c;
  }
}

TEST(Bicubic, RefusesTargetsBeyondTheLimit) {
  RgbImage source{1, 1, {1, 2, 3}};
  // 70000 * 70000 is 4900000000; a 32-bit product would wrap to 605032704, so the check has to be
  // made in a wider type.
  EXPECT_FALSE(ScaleBicubic(source, 70000, 70000).has_value());
  EXPECT_FALSE(ScaleBicubic(source, 0, 5).has_value());
}

// Packs (r, g, b, a) in the byte order of each colour format.
std::vector<uint8_t> Pack(int32_t format, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Formats 4 and 5 carry no alpha and drop it; format 9 takes the default branch.
  switch (format) {
    case 4:
      return {r, g, b};
    case 5:
      return {b, g, r};
    case 6:
      return {a, r, g, b};
    case 7:
      return {r, g, b, a};
    case 8:
      return {a, b, g, r};
    default:
      return {b, g, r, a};
  }
}

TEST(PixelFormats, ColourFormatsReadTheirChannelsInTheirOwnOrder) {
  // Ordered dithering on row 0 (thresholds 0 128 32 160 8 136 40 168): black, transparent
  // black, blue (grey 29), green (149), white, red (76), red, white.
  struct Pixel {
    uint8_t r, g, b, a;
  };
  // The colours sit close to their thresholds. With red and blue swapped, the blue pixel would
  // read as grey 76 against threshold 32 and lose its dot, while the second red would read as 29
  // against 40 and gain one.
  const Pixel row[8] = {{0, 0, 0, 255},   {0, 0, 0, 0},         {0, 0, 255, 255},
                        {0, 255, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255},
                        {255, 0, 0, 255}, {255, 255, 255, 255}};
  for (int32_t format = 4; format <= 9; ++format) {
    std::vector<uint8_t> pixels;
    for (const Pixel& p : row) {
      const auto packed = Pack(format, p.r, p.g, p.b, p.a);
      pixels.insert(pixels.end(), packed.begin(), packed.end());
    }
    // A single row, so the stride is simply the size of all packed pixels: 24 bytes for formats 4
    // and 5, 32 for the others.
    const PixelSource source{
        pixels.data(), pixels.size(), 8, 1, static_cast<int32_t>(pixels.size()), format};
    const auto bitmap = PixelsToBitmap(source, Binarization::kOrderedDither);
    ASSERT_TRUE(bitmap) << format;
    // Without alpha the transparent black is plain black and prints.
    EXPECT_EQ(bitmap->bits[0], format <= 5 ? 0xF4 : 0xB4) << format;
  }
}

TEST(PixelFormats, OneBitFormatsKeepTheStrideAndClearSurplusBits) {
  // Width 10, stride 3: the bitmap keeps 3-byte rows, bits 10 to 23 are cleared.
  const std::vector<uint8_t> msbFirst = {0xFF, 0xFF, 0xFF, 0x81, 0x40, 0xAA};
  auto bitmap =
      PixelsToBitmap({msbFirst.data(), msbFirst.size(), 10, 2, 3, 1}, Binarization::kOrderedDither);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->rowBytes, 3u);
  EXPECT_EQ(bitmap->bits, (std::vector<uint8_t>{0xFF, 0xC0, 0x00, 0x81, 0x40, 0x00}));

  // Least significant bit first: 01 is the leftmost dot, so 80 in the bitmap.
  const std::vector<uint8_t> lsbFirst = {0x01, 0x03, 0xFF};
  bitmap =
      PixelsToBitmap({lsbFirst.data(), lsbFirst.size(), 12, 1, 3, 2}, Binarization::kOrderedDither);
  ASSERT_TRUE(bitmap);
  // Each byte is mirrored before the pads are cleared: 0x03 turns into 0xC0, whose two dots lie
  // inside the 12 columns. Clearing first would remove the wrong bits.
  EXPECT_EQ(bitmap->bits, (std::vector<uint8_t>{0x80, 0xC0, 0x00}));
}

TEST(PixelFormats, GreyFormatUsesTheCallersStride) {
  // The 77s are padding. With a stride of 2, row 1 would start at the first 77 and give 0x80
  // instead of 0x40.
  const std::vector<uint8_t> pixels = {0, 255, 77, 255, 0, 77};
  const auto bitmap =
      PixelsToBitmap({pixels.data(), pixels.size(), 2, 2, 3, 3}, Binarization::kOrderedDither);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->bits, (std::vector<uint8_t>{0x80, 0x40}));
}

TEST(PixelFormats, RejectsWhatCannotBeRead) {
  const std::vector<uint8_t> pixels(64, 0);
  struct Bad {
    const char* why;
    PixelSource source;
  };
  // Sizes sit just past each bound: 4 RGB pixels need 12 bytes, 17 dots need 3, and 16 * 4 + 4 =
  // 68 exceeds 64. A 1-bit source must hold whole strides, 16 * 4 = 64, though its last dots end
  // at byte 61. In 32 bits the last two products would wrap to 1 and 0.
  const Bad cases[] = {
      {"format 0", {pixels.data(), 64, 4, 4, 4, 0}},
      {"format 10", {pixels.data(), 64, 4, 4, 4, 10}},
      {"null pixels", {nullptr, 64, 4, 4, 4, 3}},
      {"zero width", {pixels.data(), 64, 0, 4, 4, 3}},
      {"negative height", {pixels.data(), 64, 4, -4, 4, 3}},
      {"stride below a grey row", {pixels.data(), 64, 4, 4, 3, 3}},
      {"stride below an RGB row", {pixels.data(), 64, 4, 2, 11, 4}},
      {"stride below a 1-bit row", {pixels.data(), 64, 17, 2, 2, 1}},
      {"rows beyond the data", {pixels.data(), 64, 4, 17, 4, 3}},
      {"last 1-bit row short", {pixels.data(), 63, 8, 16, 4, 1}},
      {"stride times height wraps", {pixels.data(), 64, 1, 0x7FFFFFFF, 0x7FFFFFFF, 3}},
      {"beyond the pixel limit", {pixels.data(), 64, 0x10000, 0x10000, 0x10000, 3}},
  };
  for (const Bad& c : cases)
    EXPECT_FALSE(PixelsToBitmap(c.source, Binarization::kMeanThreshold).has_value()) << c.why;
  // The last row needs only its own pixels, not a whole stride.
  EXPECT_TRUE(PixelsToBitmap({pixels.data(), 3 * 10 + 4, 4, 4, 10, 3}, Binarization::kMeanThreshold)
                  .has_value());
}

TEST(ClearPads, ClearsEveryBitFromTheWidthToTheEndOfTheRow) {
  // 13 dots fill byte 0 and the top five bits of byte 1, so 0xF8 remains there, and the two whole
  // bytes after it become 0.
  Bitmap bitmap{13, 2, 4, std::vector<uint8_t>(8, 0xFF)};
  ClearPads(bitmap);
  EXPECT_EQ(bitmap.bits, (std::vector<uint8_t>{0xFF, 0xF8, 0, 0, 0xFF, 0xF8, 0, 0}));
}

}  // namespace
}  // namespace zorvane::image
