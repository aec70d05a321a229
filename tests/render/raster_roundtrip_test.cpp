// Raster images sent by the library in each command form render dot for dot as the bitmap
// that was sent: plain strips, run-length rows, JBIG strips, and the page-mode graphics buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

struct RasterCase {
  const char* name;
  int width;
  int height;
  int compression;
  double density;  // share of black dots
};

class RasterRoundTrip : public ::testing::TestWithParam<RasterCase> {};

std::vector<std::uint8_t> RandomBits(int stride, int height, double density, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution black(density);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * height, 0);
  for (auto& byte : bits) {
    for (int bit = 0; bit < 8; ++bit)
      byte = static_cast<std::uint8_t>(byte << 1 | black(random));
  }
  return bits;
}

TEST_P(RasterRoundTrip, RendersTheSentBitmapDotForDot) {
  const RasterCase& c = GetParam();
  const int stride = (c.width + 7) / 8 + 1;  // wider than the image: the pad bits get cleared
  const std::vector<std::uint8_t> bits = RandomBits(stride, c.height, c.density, 7);
  CommandCapture capture;
  ASSERT_EQ(1, RB_Pos_PrintRasterImageFromPixels(capture.handle(), bits.data(),
                                                 static_cast<std::int32_t>(bits.size()), c.width,
                                                 c.height, stride, 1, 0, c.compression));
  std::vector<RenderProblem> problems;
  const std::vector<Bitmap> sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  ASSERT_EQ(c.height, sheets[0].height);
  EXPECT_EQ(UnpackRows(bits, stride, c.width, c.height),
            Region(sheets[0], 0, 0, c.width, c.height));
  // Everything right of the image (its cleared pad included) is paper.
  const std::vector<std::uint8_t> rest = Region(sheets[0], c.width, 0, 576 - c.width, c.height);
  EXPECT_EQ(std::vector<std::uint8_t>(rest.size(), 0), rest);
}

INSTANTIATE_TEST_SUITE_P(Forms, RasterRoundTrip,
                         ::testing::Values(RasterCase{"PlainStrips", 203, 50, 0, 0.5},
                                           RasterCase{"PlainStripsFullWidth", 576, 24, 0, 0.3},
                                           RasterCase{"RunLengthSparse", 300, 40, 1, 0.02},
                                           RasterCase{"RunLengthDense", 97, 33, 1, 0.5},
                                           RasterCase{"JbigOneStrip", 384, 200, 2, 0.4},
                                           RasterCase{"JbigThreeStrips", 129, 600, 2, 0.1}),
                         [](const ::testing::TestParamInfo<RasterCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(RasterRoundTrip, FileImageMatchesTheLibrarysOwnBinarisation) {
  // A grey ramp binarised by the library (ordered dithering); the render must equal the
  // bitmap that the library itself reports for the same pixels in its plain form.
  const int width = 64, height = 16;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      grey[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(x * 4);
  }
  CommandCapture plain, jbig;
  ASSERT_EQ(1, RB_Pos_PrintRasterImageFromPixels(plain.handle(), grey.data(),
                                                 static_cast<std::int32_t>(grey.size()), width,
                                                 height, width, 3, 0, 0));
  ASSERT_EQ(1, RB_Pos_PrintRasterImageFromPixels(jbig.handle(), grey.data(),
                                                 static_cast<std::int32_t>(grey.size()), width,
                                                 height, width, 3, 0, 2));
  const std::vector<std::uint8_t> stream = plain.Bytes();
  ASSERT_EQ(8u + 8 * height, stream.size());
  const std::vector<std::uint8_t> sent(stream.begin() + 8, stream.end());
  const std::vector<Bitmap> sheets = Render(jbig.Bytes());
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(UnpackRows(sent, 8, width, height), Region(sheets[0], 0, 0, width, height));
}

// A 24-bit BMP (bottom-up rows padded to 4 bytes) with a diagonal colour ramp.
std::vector<std::uint8_t> RampBmp(int width, int height) {
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t fileSize = 54 + static_cast<std::uint32_t>(rowBytes * height);
  std::vector<std::uint8_t> bmp(fileSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &bmp[54 + static_cast<std::size_t>(height - 1 - y) * rowBytes];
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / width);                       // blue
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / height);                  // green
      row[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 127 / (width + height));  // red
    }
  }
  return bmp;
}

TEST(RasterRoundTrip, EncodedImageInEveryFormRendersAsThePlainFormsBitmap) {
  // Scaled from 90 x 40 to 180 x 80 and binarised by error diffusion: the plain form carries
  // the library's bitmap byte for byte; the other forms must render to exactly that bitmap.
  const std::vector<std::uint8_t> bmp = RampBmp(90, 40);
  std::vector<std::vector<Bitmap>> renders;
  std::vector<std::uint8_t> plainBits;
  for (int compression = 0; compression < 3; ++compression) {
    CommandCapture capture;
    ASSERT_EQ(
        1, RB_Pos_PrintRasterImageFromData(capture.handle(), 180, 80, bmp.data(),
                                           static_cast<std::int32_t>(bmp.size()), 2, compression));
    const std::vector<std::uint8_t> stream = capture.Bytes();
    if (compression == 0) {
      // Strips of 24 rows: 8-byte headers, then 23 bytes per row.
      for (std::size_t at = 0; at + 8 <= stream.size();) {
        const std::size_t rows = stream[at + 6] | stream[at + 7] << 8;
        plainBits.insert(plainBits.end(), stream.begin() + static_cast<long>(at + 8),
                         stream.begin() + static_cast<long>(at + 8 + 23 * rows));
        at += 8 + 23 * rows;
      }
      ASSERT_EQ(23u * 80, plainBits.size());
      const std::vector<std::uint8_t> dots = UnpackRows(plainBits, 23, 180, 80);
      const auto black = std::count(dots.begin(), dots.end(), 1);
      ASSERT_GT(black, 180 * 80 / 10);  // a picture, not a blank or solid page
      ASSERT_LT(black, 180 * 80 * 9 / 10);
    }
    std::vector<RenderProblem> problems;
    renders.push_back(Render(stream, &problems));
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    ASSERT_EQ(1u, renders.back().size());
    ASSERT_EQ(80, renders.back()[0].height);
    EXPECT_EQ(UnpackRows(plainBits, 23, 180, 80), Region(renders.back()[0], 0, 0, 180, 80))
        << "compression " << compression;
  }
}

}  // namespace
}  // namespace zvrender::test
