// Receipt text: characters drawn from the font at the printer's sizes, the line layout
// (alignment, margins, spacing, scale, line height), cuts ending sheets, and the PNG output.
#include <gtest/gtest.h>

#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

// Builds printer command streams, either as literal bytes or through the library's print calls,
// renders them, and compares regions of the resulting sheets with glyphs drawn straight from the
// font. Most tests go through `Render`, which takes a whole stream at once; the later ones drive
// `ReceiptRenderer` directly, where `Feed` may be called repeatedly, `TakeSheets` hands over what
// has been completed, and `Finish` closes the last sheet. Dots are 0 for paper and 1 for ink, so
// regions can be compared, summed and inverted as plain numbers. Text is converted by its stored
// length, so zero bytes inside a command survive.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ReceiptText, CharactersAreTheFontsGlyphsAtTwelveByTwentyFour) {
  std::vector<RenderProblem> problems;
  const auto sheets = Render(Bytes("Ag\n"), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(576, sheets[0].width);
  EXPECT_EQ(32, sheets[0].height);  // the default line spacing
  EXPECT_EQ(FontGlyph(U'A', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
  EXPECT_EQ(FontGlyph(U'g', 12, 24).dots, Region(sheets[0], 12, 0, 12, 24));
  // The remainder covers all 32 rows right of the two cells, so a stray dot beside the text fails
  // here even when both glyphs match.
  const auto rest = Region(sheets[0], 24, 0, 576 - 24, 32);
  EXPECT_EQ(std::vector<std::uint8_t>(rest.size(), 0), rest);
}

TEST(ReceiptText, FontBIsNineBySeventeen) {
  const auto sheets =
      Render(Bytes("\x1b"
                   "M\x01"
                   "Z\n"));
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(FontGlyph(U'Z', 9, 17).dots, Region(sheets[0], 0, 0, 9, 17));
}

TEST(ReceiptText, CodePage437UpperHalf) {
  // 0xE1 is the German sharp s and 0xB0 a light shade in code page 437.
  const auto sheets = Render(Bytes("\xe1\xb0\n"));
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(FontGlyph(U'\u00DF', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
  EXPECT_EQ(FontGlyph(U'\u2591', 12, 24).dots, Region(sheets[0], 12, 0, 12, 24));
}

// One row of the layout table. The cell size is given before scaling: with a 12 x 24 cell, sx 2
// and sy 3, the compared region is 24 x 72 dots, with x and y as its top left corner.
struct LayoutCase {
  // Becomes part of the generated test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Settings with a zero byte must be built with an explicit length, as in
  // `std::string("\x1d\x4c\x28\x00", 4)`; a bare literal would be cut at the zero and the command
  // would lose its last byte.
  std::string setup;  // commands before the single character "H"
  int x, y;           // where the glyph's cell lands
  int cellWidth, cellHeight, sx, sy;
  int sheetHeight;
};

class ReceiptLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReceiptLayout, PlacesTheGlyph) {
  const LayoutCase& c = GetParam();
  std::vector<RenderProblem> problems;
  const auto sheets = Render(Bytes(c.setup + "H\n"), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(c.sheetHeight, sheets[0].height);
  const Bitmap glyph = FontGlyph(U'H', c.cellWidth, c.cellHeight);
  // The expected picture enlarges the glyph by integer division: at sx 2, columns 0 and 1 both
  // read glyph column 0, and columns 2 and 3 read column 1.
  std::vector<std::uint8_t> expected;
  for (int y = 0; y < c.cellHeight * c.sy; ++y) {
    for (int x = 0; x < c.cellWidth * c.sx; ++x)
      expected.push_back(glyph.At(x / c.sx, y / c.sy));
  }
  EXPECT_EQ(expected, Region(sheets[0], c.x, c.y, c.cellWidth * c.sx, c.cellHeight * c.sy));
  // Nothing else is drawn.
  int total = 0, inGlyph = 0;
  for (auto d : sheets[0].dots)
    total += d;
  for (auto d : expected)
    inGlyph += d;
  EXPECT_EQ(inGlyph, total);
}

// Two-byte values are sent low byte first: 2C 01 is 0x2C + 256 = 300. The centred case with a
// margin works inside its own area, 100 + (200 - 12) / 2 = 194. Fed distance adds to the sheet: 7
// dots and a 32-dot line give 39, two fed lines and the text line give 96. A spacing of 10 cannot
// squeeze a 24-dot character, so that line stays 24 tall.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiptLayout,
    ::testing::Values(
        LayoutCase{"Centred", "\x1b\x61\x01", (576 - 12) / 2, 0, 12, 24, 1, 1, 32},
        LayoutCase{"Right", "\x1b\x61\x02", 576 - 12, 0, 12, 24, 1, 1, 32},
        LayoutCase{"LeftMargin", std::string("\x1d\x4c\x28\x00", 4), 40, 0, 12, 24, 1, 1, 32},
        LayoutCase{"MarginAndWidthCentred",
                   std::string("\x1d\x4c\x64\x00\x1d\x57\xc8\x00\x1b\x61\x01", 11),
                   100 + (200 - 12) / 2, 0, 12, 24, 1, 1, 32},
        LayoutCase{"AbsolutePosition", std::string("\x1b\x24\x2c\x01", 4), 300, 0, 12, 24, 1, 1,
                   32},
        // A first line taller than the line spacing has the spacing's 8 spare dots above it.
        LayoutCase{"DoubleWidthTripleHeight", "\x1d\x21\x12", 0, 8, 12, 24, 2, 3, 80},
        LayoutCase{"LineSpacing50", "\x1b\x33\x32", 0, 0, 12, 24, 1, 1, 50},
        LayoutCase{"LineSpacingBelowCharacter", "\x1b\x33\x0a", 0, 0, 12, 24, 1, 1, 24},
        LayoutCase{"FeedDotsFirst", "\x1b\x4a\x07", 0, 7, 12, 24, 1, 1, 39},
        LayoutCase{"FeedLinesFirst", "\x1b\x64\x02", 0, 64, 12, 24, 1, 1, 96}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
      return std::string(param.param.name);
    });

TEST(ReceiptText, BoldUnderlineAndSpacing) {
  const auto plain = Render(Bytes("II\n"));
  const auto styled = Render(Bytes("\x1b\x45\x01\x1b\x2d\x02\x1b\x20\x05II\n"));
  ASSERT_EQ(1u, plain.size());
  ASSERT_EQ(1u, styled.size());
  const Bitmap glyph = FontGlyph(U'I', 12, 24);
  // Bold: each dot also printed one dot to its right.
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 12; ++x) {
      const int expected = glyph.At(x, y) | (x > 0 ? glyph.At(x - 1, y) : 0);
      ASSERT_EQ(expected, styled[0].At(x, y)) << x << "," << y;
    }
  }
  // The second character starts after 12 + 5 dots of right spacing.
  EXPECT_EQ(Region(styled[0], 0, 0, 12, 22), Region(styled[0], 17, 0, 12, 22));
  // Two-dot underline under both cells and their spacing.
  EXPECT_EQ(std::vector<std::uint8_t>(34 * 2, 1), Region(styled[0], 0, 22, 34, 2));
  // Two cells of 12 + 5 dots end at column 33, so column 34 shows that the underline stops with
  // the text.
  EXPECT_EQ(0, styled[0].At(34, 23));
}

TEST(ReceiptText, CodePageSelection) {
  // 0x80 is the euro sign in code page 1252 (1B 74 10) and C-cedilla in 437.
  const auto sheets = Render(Bytes("\x80\x1b\x74\x10\x80\n"));
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(FontGlyph(U'\u00C7', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
  EXPECT_EQ(FontGlyph(U'\u20AC', 12, 24).dots, Region(sheets[0], 12, 0, 12, 24));
}

// Gives the reference picture for turned text without using the renderer's own rotation. Zero
// turns return the glyph unchanged, and two turns give it upside down at its original size.
Bitmap Turned(const Bitmap& glyph, int quarterTurns) {
  Bitmap out = glyph;
  for (int t = 0; t < quarterTurns; ++t) {  // one clockwise quarter turn each
    Bitmap next;
    next.width = out.height;
    next.height = out.width;
    next.dots.assign(out.dots.size(), 0);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        // Source column x becomes row x, and source row y becomes column height - 1 - y. In a 12 x
        // 24 glyph the top left dot (0, 0) lands at column 23 of row 0, the top right corner of
        // the 24 x 12 result.
        next.dots[static_cast<std::size_t>(x) * next.width + (out.height - 1 - y)] = out.At(x, y);
      }
    }
    out = next;
  }
  return out;
}

TEST(ReceiptText, TurnedAndInvertedCharacters) {
  const Bitmap glyph = FontGlyph(U'F', 12, 24);
  {
    const auto sheets =
        Render(Bytes("\x1b\x56\x01"
                     "F\n"));
    ASSERT_EQ(1u, sheets.size());
    EXPECT_EQ(32, sheets[0].height);  // a 24 x 12 cell: the line keeps its height of 32
    // The turned cell sits on the line's bottom: rows 0 to 11 of a line 12 rows tall.
    EXPECT_EQ(Turned(glyph, 1).dots, Region(sheets[0], 0, 0, 24, 12));
  }
  {
    const auto sheets =
        Render(Bytes("\x1b\x7b\x01"
                     "F\n"));
    ASSERT_EQ(1u, sheets.size());
    // The whole line is turned: its first character ends at the right edge of the paper.
    EXPECT_EQ(Turned(glyph, 2).dots, Region(sheets[0], 576 - 12, 0, 12, 24));
  }
  {
    const auto sheets =
        Render(Bytes("\x1d\x42\x01"
                     "F\n"));
    ASSERT_EQ(1u, sheets.size());
    std::vector<std::uint8_t> inverse = glyph.dots;
    for (auto& d : inverse)
      d ^= 1;
    EXPECT_EQ(inverse, Region(sheets[0], 0, 0, 12, 24));
  }
}

TEST(ReceiptText, ColumnBitImages) {
  // Line spacing 24; a 24-dot double-density image of two columns; then an 8-dot
  // single-density image of one column (each dot 2 wide and 3 tall).
  const std::vector<std::uint8_t> stream = {0x1B, 0x33, 0x18, 0x1B, 0x2A, 0x21, 0x02, 0x00,
                                            0xFF, 0x00, 0x0F, 0x00, 0xF0, 0x01, 0x0A, 0x1B,
                                            0x2A, 0x00, 0x01, 0x00, 0x81, 0x0A};
  std::vector<RenderProblem> problems;
  // The paper is only 32 dots wide here.
  const auto sheets = Render(stream, &problems, 32);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  ASSERT_EQ(48, sheets[0].height);
  // Dots are turned into text so that a mismatch prints as a readable picture. The third column is
  // included to catch an image that is drawn too wide.
  std::string columns;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 3; ++x)
      columns += sheets[0].At(x, y) ? '#' : '.';
    columns += '\n';
  }
  std::string expected;
  // Each column takes three bytes, top to bottom, with the highest bit uppermost. FF 00 0F sets
  // rows 0 to 7 and 20 to 23; 00 F0 01 sets rows 8 to 11 and row 23.
  for (int y = 0; y < 24; ++y) {
    expected += (y < 8 || y >= 20) ? '#' : '.';
    expected += (y >= 8 && y < 12) || y == 23 ? '#' : '.';
    expected += ".\n";
  }
  // The byte 81 has its top and bottom bits set. At three rows per bit these cover rows 0 to 2 and
  // 21 to 23, both two columns wide.
  for (int y = 0; y < 24; ++y)
    expected += y < 3 || y >= 21 ? "##.\n" : "...\n";
  EXPECT_EQ(expected, columns);
}

TEST(ReceiptText, LongLinesWrapAtThePrintAreaWidth) {
  const auto sheets = Render(Bytes(std::string(50, 'W') + "\n"));  // 48 fit in 576 dots
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(64, sheets[0].height);
  // Characters 49 and 50 go to the second line, so the cell at x 12, y 32 is the last of the
  // fifty.
  EXPECT_EQ(FontGlyph(U'W', 12, 24).dots, Region(sheets[0], 12, 32, 12, 24));
}

TEST(ReceiptText, EachCutEndsASheet) {
  CommandCapture capture;
  ASSERT_EQ(1, RB_Pos_PrintText(capture.handle(), "one\n"));
  ASSERT_EQ(1, RB_Pos_FullCutPaper(capture.handle()));
  ASSERT_EQ(1, RB_Pos_PrintText(capture.handle(), "two\n"));
  ASSERT_EQ(1, RB_Pos_FeedLine(capture.handle(), 3));
  ASSERT_EQ(1, RB_Pos_FeedAndHalfCutPaper(capture.handle()));
  ASSERT_EQ(1, RB_Pos_PrintText(capture.handle(), "three"));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(3u, sheets.size());
  EXPECT_EQ(32, sheets[0].height);
  EXPECT_EQ(32 * 4, sheets[1].height);  // the text line, then three more lines fed
  EXPECT_EQ(32, sheets[2].height);      // unfinished text prints at the end of the stream
  EXPECT_EQ(FontGlyph(U't', 12, 24).dots, Region(sheets[1], 0, 0, 12, 24));
}

TEST(ReceiptText, NarrowPaperOption) {
  const auto sheets = Render(Bytes("\x1b\x61\x02X\n"), nullptr, 384);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(384, sheets[0].width);
  EXPECT_EQ(FontGlyph(U'X', 12, 24).dots, Region(sheets[0], 384 - 12, 0, 12, 24));
}

// Single-byte feeding splits every command, its parameters and the image data at each possible
// point, so the renderer has to carry its parsing state from one `Feed` to the next. The stream
// mixes text, a compressed raster image, a barcode and a QR code to cover different kinds of
// payload.
TEST(ReceiptText, FeedingInPiecesGivesTheSameSheets) {
  CommandCapture capture;
  RB_Pos_SetTextScale(capture.handle(), 1, 1);
  RB_Pos_PrintText(capture.handle(), "Split\n");
  const std::vector<std::uint8_t> pixels(16 * 4, 0xA5);
  ASSERT_EQ(1, RB_Pos_PrintRasterImageFromPixels(capture.handle(), pixels.data(),
                                                 static_cast<std::int32_t>(pixels.size()), 128, 4,
                                                 16, 1, 0, 2));
  RB_Pos_PrintBarcode_Code128Auto(capture.handle(), "12345678");
  RB_Pos_PrintQRCode(capture.handle(), 0, 2, "pieces");
  const std::vector<std::uint8_t> stream = capture.Bytes();
  const auto whole = Render(stream);
  ReceiptRenderer renderer;
  for (std::uint8_t byte : stream)
    renderer.Feed(&byte, 1);
  // The stream has no cut, so its one sheet is completed by `Finish`; this must come before
  // `TakeSheets`.
  renderer.Finish();
  const auto pieces = renderer.TakeSheets();
  ASSERT_EQ(whole.size(), pieces.size());
  // Both counts are settled before the first elements are read below.
  ASSERT_EQ(1u, whole.size());
  EXPECT_EQ(whole[0].height, pieces[0].height);
  EXPECT_EQ(whole[0].dots, pieces[0].dots);
  EXPECT_TRUE(renderer.Problems().empty()) << Describe(renderer.Problems());
}

TEST(ReceiptText, SheetsAreTakenAsTheirCutsArrive) {
  ReceiptRenderer renderer;
  const std::string first =
      "A\n\x1b\x69"
      "B";
  renderer.Feed(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
  auto sheets = renderer.TakeSheets();
  ASSERT_EQ(1u, sheets.size());  // the cut ended the first sheet; "B" waits in its line
  EXPECT_EQ(FontGlyph(U'A', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
  // Taking sheets removes them from the renderer, so a second call without new input returns none.
  EXPECT_TRUE(renderer.TakeSheets().empty());
  const std::string rest = "\n\x1d\x56";  // a cut command still missing its mode byte
  renderer.Feed(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
  EXPECT_TRUE(renderer.TakeSheets().empty());
  const std::uint8_t mode = 0x01;
  renderer.Feed(&mode, 1);
  sheets = renderer.TakeSheets();
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(FontGlyph(U'B', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
  renderer.Finish();
  // Nothing was printed after the last cut, and `Finish` must not add an empty sheet for it.
  EXPECT_TRUE(renderer.TakeSheets().empty());
  EXPECT_TRUE(renderer.Problems().empty()) << Describe(renderer.Problems());
}

TEST(ReceiptText, PngHoldsTheSheet) {
  const auto sheets = Render(Bytes("PNG\n"));
  ASSERT_EQ(1u, sheets.size());
  const std::string path = ::testing::TempDir() + "zorvane_render_sheet.png";
  std::string error;
  ASSERT_TRUE(WritePng(sheets[0], path, &error)) << error;
  int width = 0, height = 0, components = 0;
  // Asking for one component gives one grey byte per dot, in the same row order as the sheet's
  // dots, so a single index serves both.
  unsigned char* grey = stbi_load(path.c_str(), &width, &height, &components, 1);
  ASSERT_NE(nullptr, grey);
  EXPECT_EQ(576, width);
  EXPECT_EQ(32, height);
  // Differences are gathered in a flag and checked only after the image is freed and the file
  // removed, giving one failure rather than one per dot.
  bool same = true;
  for (std::size_t i = 0; i < sheets[0].dots.size(); ++i) {
    same = same && grey[i] == (sheets[0].dots[i] ? 0 : 255);
  }
  stbi_image_free(grey);
  std::remove(path.c_str());
  EXPECT_TRUE(same);
  EXPECT_FALSE(WritePng(sheets[0], "/nonexistent-folder/x.png", &error));
  EXPECT_FALSE(error.empty());
}

// Constructing a renderer with an unusable font path does not itself report failure; `Ready` does,
// and its message has to name the path so that a user can tell which file was sought. The default
// options must find their font.
TEST(ReceiptText, MissingFontIsReported) {
  RenderOptions options;
  options.fontPath = "/nonexistent/unifont.hex";
  ReceiptRenderer renderer(options);
  std::string error;
  EXPECT_FALSE(renderer.Ready(&error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/unifont.hex"));
  ReceiptRenderer good;
  EXPECT_TRUE(good.Ready(&error)) << error;
}

}  // namespace
}  // namespace zvrender::test
