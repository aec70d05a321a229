// Multi-byte text: the library converts UTF-16 text into each printer encoding; the renderer,
// told the same encoding by the multi-byte commands, must draw the glyphs of the original
// characters from the font (wide characters in 24 x 24 cells, narrow ones in 12 x 24).
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

using Export = int (*)(RB_HANDLE, const char16_t*);

struct EncodingCase {
  const char* name;
  Export print;
  int encodingNumber;  // 1B 39 n of this printer
  std::u16string text;
  std::vector<int> cellWidths;  // per character
};

class MultiByteText : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(MultiByteText, DrawsTheGlyphsOfTheSentCharacters) {
  const EncodingCase& c = GetParam();
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  ASSERT_EQ(1, RB_Pos_SetMultiByteMode(h));
  ASSERT_EQ(1, RB_Pos_SetMultiByteEncoding(h, c.encodingNumber));
  ASSERT_EQ(1, c.print(h, c.text.c_str()));
  ASSERT_EQ(1, RB_Pos_PrintText(h, "\n"));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  ASSERT_EQ(c.text.size(), c.cellWidths.size());
  int x = 0;
  for (std::size_t i = 0; i < c.text.size(); ++i) {
    const Bitmap glyph = FontGlyph(c.text[i], c.cellWidths[i], 24);
    ASSERT_FALSE(glyph.dots.empty()) << "the font lacks character " << i;
    EXPECT_EQ(glyph.dots, Region(sheets[0], x, 0, c.cellWidths[i], 24)) << "character " << i;
    x += c.cellWidths[i];
  }
  const auto rest = Region(sheets[0], x, 0, 576 - x, 32);
  EXPECT_EQ(std::vector<std::uint8_t>(rest.size(), 0), rest);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, MultiByteText,
    ::testing::Values(
        EncodingCase{"Gbk", RB_Pos_PrintTextInGBK, 0, u"\u4e2d\u6587a\u7968", {24, 24, 12, 24}},
        EncodingCase{
            "Utf8", RB_Pos_PrintTextInUTF8, 1, u"\u4e2dZ\u20ac\u00e9\uac00", {24, 12, 12, 12, 24}},
        EncodingCase{
            "Big5", RB_Pos_PrintTextInBIG5, 2, u"\u81fa\u7063\u7e41\u9ad4", {24, 24, 24, 24}},
        EncodingCase{"ShiftJis",
                     RB_Pos_PrintTextInShiftJIS,
                     3,
                     u"\u65e5\u672c\uff71\u3042",
                     {24, 24, 12, 24}},
        EncodingCase{
            "EucKr", RB_Pos_PrintTextInEUCKR, 4, u"\ud55c\uad6d\uc5b4 1", {24, 24, 24, 12, 12}}),
    [](const ::testing::TestParamInfo<EncodingCase>& param) {
      return std::string(param.param.name);
    });

TEST(MultiByteTextModes, SingleByteModeReadsTheSameBytesAsCodePage437) {
  // D6 D0 is U+4E2D in GBK; in single-byte mode the two bytes are two code page 437 letters.
  const std::vector<std::uint8_t> stream = {0xD6, 0xD0, 0x0A, 0x1C, 0x26, 0xD6, 0xD0,
                                            0x0A, 0x1C, 0x2E, 0xD6, 0xD0, 0x0A};
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(FontGlyph(U'\u2553', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
  EXPECT_EQ(FontGlyph(U'\u2568', 12, 24).dots, Region(sheets[0], 12, 0, 12, 24));
  EXPECT_EQ(FontGlyph(U'\u4e2d', 24, 24).dots, Region(sheets[0], 0, 32, 24, 24));
  EXPECT_EQ(Region(sheets[0], 0, 0, 24, 24), Region(sheets[0], 0, 64, 24, 24));
}

TEST(MultiByteTextModes, KanjiSpacingAndScale) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_SetMultiByteMode(h);
  RB_Pos_SetMultiByteEncoding(h, 1);
  RB_Pos_SetKanjiTextCharSpacing(h, 2, 3);
  RB_Pos_SetTextScale(h, 1, 0);
  RB_Pos_PrintTextInUTF8(h, u"\u4e2d\u4e2d");
  RB_Pos_PrintText(h, "\n");
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  const Bitmap glyph = FontGlyph(U'\u4e2d', 24, 24);
  std::vector<std::uint8_t> wide;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 48; ++x)
      wide.push_back(glyph.At(x / 2, y));
  }
  // Each cell: 2 x 2 dots left, the glyph at double width, 2 x 3 dots right.
  EXPECT_EQ(wide, Region(sheets[0], 4, 0, 48, 24));
  EXPECT_EQ(wide, Region(sheets[0], 4 + 48 + 6 + 4, 0, 48, 24));
}

TEST(MultiByteTextModes, BrokenSequencesAreReplacedAndReported) {
  // 0x81 then a line feed: not a GBK character. The line feed still ends the line.
  const std::vector<std::uint8_t> stream = {0x1C, 0x26, 0x1B, 0x39, 0x00, 0x81, 0x0A, 0x41, 0x0A};
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  ASSERT_EQ(1u, problems.size()) << Describe(problems);
  EXPECT_EQ(5u, problems[0].offset);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(64, sheets[0].height);
  EXPECT_EQ(FontGlyph(U'A', 12, 24).dots, Region(sheets[0], 0, 32, 12, 24));
}

}  // namespace
}  // namespace zvrender::test
