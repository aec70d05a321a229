// Raster images sent by the library in each command form render dot for dot as the bitmap
// that was sent: plain strips, run-length rows, JBIG strips, and the page-mode graphics buffer.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zvrender::test
