// Drawing at positions a stream chooses: a copy placed partly or wholly outside the sheet, at
// any position up to the int limits, sets exactly the dots that fall inside and forms no index
// outside it (the sanitizers of the test build see any that would be formed).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

Bitmap Solid(int width, int height) {
  Bitmap bitmap = MakeBitmap(width, height);
  bitmap.dots.assign(bitmap.dots.size(), 1);
  return bitmap;
}

TEST(CanvasClipping, ACopyKeepsTheDotsInsideTheSheet) {
  const struct {
    int x, y;
    std::vector<std::uint8_t> dots;  // the 4 x 2 sheet, row by row
  } cases[] = {
      {0, 0, {1, 1, 1, 0, 1, 1, 1, 0}},
      {-1, 0, {1, 1, 0, 0, 1, 1, 0, 0}},
      {-2, 1, {0, 0, 0, 0, 1, 0, 0, 0}},
      {-3, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {3, -1, {0, 0, 0, 1, 0, 0, 0, 0}},
      {4, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, -2, {0, 0, 0, 0, 0, 0, 0, 0}},
      {INT_MIN, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {INT_MAX, INT_MAX, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, INT_MIN, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Bitmap sheet = MakeBitmap(4, 2);
    Blit(sheet, Solid(3, 2), c.x, c.y);
    EXPECT_EQ(sheet.dots, c.dots) << c.x << ", " << c.y;
  }
}

// The stream that made the copy form an index before the sheet: page mode, a relative move of
// -256 dots, a character.
TEST(CanvasClipping, TextMovedLeftOfThePageDrawsWithoutAFault) {
  const std::vector<std::uint8_t> stream = {0x1B, 0x4C, 0x1B, 0x5C, 0x00, 0xFF, 0xFF};
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  for (const Bitmap& sheet : sheets) {
    EXPECT_EQ(sheet.width, 576);
    EXPECT_EQ(sheet.dots.size(), static_cast<std::size_t>(sheet.width) * sheet.height);
  }
  EXPECT_LE(problems.size(), 1u) << Describe(problems);
}

}  // namespace
}  // namespace zvrender::test
