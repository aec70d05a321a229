// Page mode and label mode: pages composed by the library's RB_Page_* and RB_Label_* exports
// render with every element where the library's layout put it, compared with a page drawn
// here from the same inputs (font glyphs, the library's symbol bitmaps, the sent pixels).
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

// A page drawn by the test itself.
struct Expected {
  // One byte per dot, row by row from the top, 1 for black and 0 for paper, so the vector compares
  // directly with a rendered sheet's dots.
  Bitmap page;
  // Starts as blank paper. The tests pass 576 as the width even for narrower pages, because a
  // rendered sheet is as wide as the paper and not as the page area.
  Expected(int width, int height) {
    page.width = width;
    page.height = height;
    page.dots.assign(static_cast<std::size_t>(width) * height, 0);
  }
  // Dots outside the page are dropped, so shapes may overhang an edge. Without the check an x
  // equal to page.width would land on the start of the next row.
  void Set(int x, int y, std::uint8_t v) {
    if (x >= 0 && y >= 0 && x < page.width && y < page.height) {
      page.dots[static_cast<std::size_t>(y) * page.width + x] = v;
    }
  }
  // Overwrites what is there, so a second Fill with 0 can hollow out a first one. A shape at x
  // with width w ends at x + w - 1.
  void Fill(int x0, int y0, int x1, int y1, std::uint8_t v) {  // inclusive corners
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x)
        Set(x, y, v);
    }
  }
  // Copies black dots only. Paper dots in b leave the page as it was, so overlapping elements add
  // up and do not erase each other.
  void Draw(const Bitmap& b, int x, int y) {
    for (int row = 0; row < b.height; ++row) {
      for (int col = 0; col < b.width; ++col) {
        if (b.At(col, row)) Set(x + col, y + row, 1);
      }
    }
  }
  // Each byte is one 12 x 24 cell with y as its top, and nothing wraps. The cast keeps bytes from
  // 0x80 up in the range 128 to 255 where char is signed.
  void Text(const std::string& text, int x, int y) {
    for (char c : text) {
      Draw(FontGlyph(static_cast<unsigned char>(c), 12, 24), x, y);
      x += 12;
    }
  }
};

// Asks for the symbol's width first because the caller has to supply the pixel buffer, then turns
// every nonzero pixel into a black dot.
Bitmap LibraryBarcode(int type, int unit, int height, const char* text) {
  const std::int32_t width = RB_Barcode_GetBarcodeWidth(type, unit, text);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  std::int32_t w = 0, h = 0;
  // The capacity is passed in bytes, hence four per pixel. EXPECT is used because ASSERT returns
  // without a value, which a function returning a Bitmap cannot do.
  EXPECT_EQ(1, RB_Barcode_GetBarcodeRGBAData(type, unit, height, 0, 1, text, pixels.data(),
                                             static_cast<std::int32_t>(pixels.size() * 4), &w, &h));
  Bitmap b;
  b.width = w;
  b.height = h;
  for (auto p : pixels)
    b.dots.push_back(p ? 1 : 0);
  return b;
}

// The library's picture is fetched at its own size and enlarged here, so that each of its pixels
// becomes a module x module square. The buffer is width x width since the symbol is square.
Bitmap LibraryQr(const char* text, int version, int level, int module) {
  const std::int32_t width = RB_Qrcode_GetQrcodeWidth(text, version, level);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * width);
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(1, RB_Qrcode_GetQrcodeRGBAData(text, version, level, 0, 1, pixels.data(),
                                           static_cast<std::int32_t>(pixels.size() * 4), &w, &h));
  Bitmap b;
  b.width = b.height = w * module;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      // Integer division repeats source pixels: with module 2, dots 0 and 1 read pixel 0, and dots
      // 2 and 3 read pixel 1. Rows repeat the same way.
      b.dots.push_back(pixels[static_cast<std::size_t>(y / module) * w + x / module] ? 1 : 0);
    }
  }
  return b;
}

Bitmap BitsToBitmap(const std::vector<std::uint8_t>& bits, int stride, int width, int height) {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.dots = UnpackRows(bits, stride, width, height);
  return b;
}

// Even rows hold 0x3C (..####..) and odd rows 0xCC (##..##..), so neighbouring rows differ and an
// image shifted by one row does not match.
std::vector<std::uint8_t> Checkerboard(int stride, int height) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; ++x)
      bits[static_cast<std::size_t>(y) * stride + x] = y % 2 ? 0xCC : 0x3C;
  }
  return bits;
}

// Draws one element of each kind on a 384 x 400 area and checks that the sheet is 400 rows tall
// but still 576 dots wide.
TEST(PageMode, ElementsLandWhereTheLayoutPutThem) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  ASSERT_EQ(1, RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 384, 400));
  ASSERT_EQ(1, RB_Page_DrawText(h, 10, 20, "Hi!"));
  ASSERT_EQ(1, RB_Page_DrawRect(h, 100, 200, 50, 30, 1));
  ASSERT_EQ(1, RB_Page_DrawBox(h, 200, 200, 60, 40, 3, 1));
  const std::vector<std::uint8_t> bits = Checkerboard(2, 16);
  ASSERT_EQ(1,
            RB_Page_DrawRasterImageFromPixels(
                h, 300, 10, bits.data(), static_cast<std::int32_t>(bits.size()), 16, 16, 2, 1, 0));
  // No height or unit is passed, so the library's defaults apply: the expected picture uses unit 2
  // and height 60. Type 69 here and type 4 in the picture call give the same bars.
  ASSERT_EQ(1, RB_Page_DrawBarcode(h, 10, 100, 69, "12"));
  // Negative positions are alignments within the page area, not the paper: -3, -3 puts the symbol
  // against the right and bottom edges at 384 and 400, and -2 below centres the text.
  ASSERT_EQ(1, RB_Page_DrawQRCode(h, -3, -3, 1, 1, "qr"));
  ASSERT_EQ(1, RB_Page_DrawText(h, -2, 300, "centre"));
  ASSERT_EQ(1, RB_Page_PrintPage(h));
  ASSERT_EQ(1, RB_Page_ExitPageMode(h));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  ASSERT_EQ(576, sheets[0].width);
  ASSERT_EQ(400, sheets[0].height);

  Expected e(576, 400);
  e.Text("Hi!", 10, 20);
  e.Fill(100, 200, 149, 229, 1);
  e.Fill(200, 200, 259, 239, 1);
  // The 3-dot border lies inside the box's 60 x 40 size: the outer edge spans 200 to 259, so the
  // hollow part spans 203 to 256.
  e.Fill(203, 203, 256, 236, 0);
  e.Draw(BitsToBitmap(bits, 2, 16, 16), 300, 10);
  const Bitmap bars = LibraryBarcode(4, 2, 60, "12");
  e.Draw(bars, 10, 100);
  // The caption is centred under the bars. Two characters take 24 dots, and row 160 is the top at
  // 100 plus the bar height of 60.
  e.Text("12", 10 + (bars.width - 24) / 2, 160);
  const Bitmap qr = LibraryQr("qr", 1, 0, 2);
  e.Draw(qr, 384 - qr.width, 400 - qr.height);
  e.Text("centre", (384 - 72) / 2, 300);
  // Comparing row by row makes a failure name the first wrong row, where one comparison would
  // print the whole page.
  for (int y = 0; y < 400; ++y) {
    ASSERT_EQ(Region(e.page, 0, y, 576, 1), Region(sheets[0], 0, y, 576, 1)) << "row " << y;
  }
}

TEST(PageMode, GraphicsPaddedToWholeBytesOfRowsSitOnTheirBottomRow) {
  // The graphics buffer holds rows in multiples of 8, the last ones blank; the printer puts the
  // buffer's bottom row on the vertical position, which the layout computed from the image's
  // own 20 rows. The image therefore lands 4 rows above the requested top.
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 200, 60);
  const std::vector<std::uint8_t> bits = Checkerboard(2, 20);
  ASSERT_EQ(1,
            RB_Page_DrawRasterImageFromPixels(
                h, 30, 10, bits.data(), static_cast<std::int32_t>(bits.size()), 16, 20, 2, 1, 0));
  // Multi-byte text lands with its cell's top on the requested y, like single-byte text.
  RB_Pos_SetMultiByteMode(h);
  // Encoding 1 goes with the UTF-8 text call below; the label test further down selects 4 for its
  // EUC-KR text.
  RB_Pos_SetMultiByteEncoding(h, 1);
  ASSERT_EQ(1, RB_Page_DrawTextInUTF8(h, 100, 10, u"\u4e2d"));
  RB_Page_PrintPage(h);
  RB_Page_ExitPageMode(h);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  Expected e(576, 60);
  // 20 rows are padded to 24, and the 4 blank ones sit at the bottom, so the image covers rows 6
  // to 25 and not 10 to 29.
  e.Draw(BitsToBitmap(bits, 2, 16, 20), 30, 10 - 4);
  e.Draw(FontGlyph(U'\u4e2d', 24, 24), 100, 10);
  EXPECT_EQ(e.page.dots, sheets[0].dots);
}

struct DirectionCase {
  int direction;
  int x, y;  // where a 10 x 10 square drawn at the page's start lands on a 200 x 100 area
};

class PageDirection : public ::testing::TestWithParam<DirectionCase> {};

// The direction moves the page's starting point to another corner and the square is drawn from
// there. For direction 2 that is the bottom right, giving x = 200 - 10 = 190 and y = 100 - 10 =
// 90.
TEST_P(PageDirection, TurnsThePage) {
  const DirectionCase& c = GetParam();
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Page_SelectPageMode(h);
  RB_Page_SetPageArea(h, 0, 0, 200, 100);
  RB_Page_SetPageDrawDirection(h, c.direction);
  RB_Page_DrawRect(h, 0, 0, 10, 10, 1);
  RB_Page_PrintPage(h);
  RB_Page_ExitPageMode(h);
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  ASSERT_EQ(100, sheets[0].height);
  Expected e(576, 100);
  e.Fill(c.x, c.y, c.x + 9, c.y + 9, 1);
  EXPECT_EQ(e.page.dots, sheets[0].dots);
}

// Directions 0 to 3 start at the top left, bottom left, bottom right and top right corners of the
// area.
INSTANTIATE_TEST_SUITE_P(Directions, PageDirection,
                         ::testing::Values(DirectionCase{0, 0, 0}, DirectionCase{1, 0, 90},
                                           DirectionCase{2, 190, 90}, DirectionCase{3, 190, 0}));

// Clearing removes what was drawn but stays in page mode, so the second square still prints.
// Leaving page mode adds no sheet of its own.
TEST(PageMode, ClearedAndExitedPagesPrintNothing) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 200, 100);
  RB_Page_DrawRect(h, 0, 0, 10, 10, 1);
  RB_Page_ClearPage(h);
  RB_Page_DrawRect(h, 20, 20, 10, 10, 1);
  RB_Page_PrintPage(h);
  RB_Page_DrawRect(h, 50, 50, 10, 10, 1);  // dropped: leaving page mode discards the page
  RB_Page_ExitPageMode(h);
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  Expected e(576, 100);
  e.Fill(20, 20, 29, 29, 1);
  EXPECT_EQ(e.page.dots, sheets[0].dots);
}

// Area and direction are kept by the printer when sent in advance, so entering page mode must not
// reset them.
TEST(PageMode, AreaSetBeforeEnteringPageModeHolds) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Page_SetPageArea(h, 8, 0, 100, 50);
  RB_Page_SetPageDrawDirection(h, 2);
  RB_Page_SelectPageMode(h);
  RB_Page_DrawRect(h, 0, 0, 4, 4, 1);
  RB_Page_PrintPage(h);
  RB_Page_ExitPageMode(h);
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  Expected e(576, 50);
  // Direction 2 starts at the area's bottom right corner. The area spans x 8 to 107 and y 0 to 49,
  // so the 4 x 4 square covers 104 to 107 and 46 to 49.
  e.Fill(8 + 96, 46, 8 + 99, 49, 1);
  EXPECT_EQ(e.page.dots, sheets[0].dots);
}

TEST(LabelMode, PageWithEveryElement) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  ASSERT_EQ(1, RB_Label_EnableLabelMode(h));
  ASSERT_EQ(1, RB_Label_PageBegin(h, 0, 0, 576, 320, 0));
  ASSERT_EQ(1, RB_Label_DrawText(h, 10, 10, 24, 0, "Label"));
  ASSERT_EQ(1, RB_Label_DrawRect(h, 100, 100, 50, 20, 1));
  ASSERT_EQ(1, RB_Label_DrawBox(h, 200, 100, 60, 40, 2, 1));
  ASSERT_EQ(1, RB_Label_DrawLine(h, 0, 300, 99, 300, 1, 1));
  // Level 2 here corresponds to level 1 in the picture call, just as the page test pairs 1 with 0.
  ASSERT_EQ(1, RB_Label_DrawQRCode(h, 420, 10, 2, 2, 4, 0, "label qr"));
  ASSERT_EQ(1, RB_Label_DrawBarcode(h, 20, 160, 69, 2, 2, 60, 0, "LABEL"));
  // Each row has 24 bits for 20 dots. The four spare bits are 1100 in both patterns, so pad bits
  // that were wrongly printed would show as black dots.
  const std::vector<std::uint8_t> bits = Checkerboard(3, 20);
  ASSERT_EQ(
      1, RB_Label_DrawImageFromPixels(h, 300, 200, bits.data(),
                                      static_cast<std::int32_t>(bits.size()), 20, 20, 3, 1, 0, 0));
  // The same image again with a different last argument; both copies must give the same dots.
  ASSERT_EQ(
      1, RB_Label_DrawImageFromPixels(h, 400, 200, bits.data(),
                                      static_cast<std::int32_t>(bits.size()), 20, 20, 3, 1, 0, 2));
  ASSERT_EQ(1, RB_Label_PagePrint(h, 1));
  ASSERT_EQ(1, RB_Label_FeedLabel(h));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  ASSERT_EQ(320, sheets[0].height);

  Expected e(576, 320);
  e.Text("Label", 10, 10);
  e.Fill(100, 100, 149, 119, 1);
  e.Fill(200, 100, 259, 139, 1);
  e.Fill(202, 102, 257, 137, 0);
  e.Fill(0, 300, 99, 300, 1);
  e.Draw(LibraryQr("label qr", 2, 1, 4), 420, 10);
  const Bitmap bars = LibraryBarcode(4, 2, 60, "LABEL");
  e.Draw(bars, 20, 160);
  e.Text("LABEL", 20 + (bars.width - 60) / 2, 220);
  const Bitmap image = BitsToBitmap(bits, 3, 20, 20);
  e.Draw(image, 300, 200);
  e.Draw(image, 400, 200);
  for (int y = 0; y < 320; ++y) {
    ASSERT_EQ(Region(e.page, 0, y, 576, 1), Region(sheets[0], 0, y, 576, 1)) << "row " << y;
  }
  // The symbols are also decoded from the rendered sheet, which checks their content apart from
  // the dot comparison. Sorting removes any dependence on the order in which they are found.
  auto symbols = ReadSymbols(sheets[0]);
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ((std::vector<std::string>{"CODE-39:LABEL", "QR-Code:label qr"}), symbols);
}

// Beginning a label ends the receipt sheet before it. The second label has nothing drawn on it and
// still yields a sheet of its full 80 rows.
TEST(LabelMode, EachPrintedLabelIsASheetAfterTheReceiptBeforeIt) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_PrintText(h, "receipt\n");
  RB_Label_PageBegin(h, 0, 0, 300, 50, 0);
  RB_Label_DrawRect(h, 0, 0, 10, 10, 1);
  RB_Label_PagePrint(h, 1);
  RB_Label_PageBegin(h, 0, 0, 300, 80, 0);
  RB_Label_PagePrint(h, 1);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(3u, sheets.size());
  EXPECT_EQ(32, sheets[0].height);
  EXPECT_EQ(50, sheets[1].height);
  EXPECT_EQ(80, sheets[2].height);
  // A 10 x 10 square at 0, 0 ends at dot 9, so 9, 9 is black and 10, 10 is already paper.
  EXPECT_EQ(1, sheets[1].At(9, 9));
  EXPECT_EQ(0, sheets[1].At(10, 10));
}

TEST(LabelMode, TextInTheSelectedMultiByteEncoding) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_SetMultiByteMode(h);
  RB_Pos_SetMultiByteEncoding(h, 4);  // EUC-KR
  RB_Label_PageBegin(h, 0, 0, 200, 40, 0);
  ASSERT_EQ(1, RB_Label_DrawTextInEUCKR(h, 5, 8, 24, 0, u"\ud55cA"));
  RB_Label_PagePrint(h, 1);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  Expected e(576, 40);
  e.Draw(FontGlyph(U'\ud55c', 24, 24), 5, 8);
  // The Korean character takes a 24-dot cell, so the single-byte A starts at 5 + 24 = 29 in a
  // 12-dot cell.
  e.Draw(FontGlyph(U'A', 12, 24), 29, 8);
  EXPECT_EQ(e.page.dots, sheets[0].dots);
}

TEST(LabelMode, LinesReachingFarOutsideThePageAreClipped) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Label_PageBegin(h, 0, 0, 576, 16, 0);
  RB_Label_DrawLine(h, 65535, 65535, 0, 0, 1, 1);    // the diagonal, from far away
  RB_Label_DrawLine(h, 100, 3, 65000, 3, 65535, 1);  // thickness beyond the limit: 256 rows
  RB_Label_PagePrint(h, 1);
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  Expected e(576, 16);
  // Only the last 16 dots of the diagonal reach the page, each with x equal to y.
  for (int i = 0; i < 16; ++i)
    e.Set(i, i, 1);
  // The thick line is centred near row 3 and reaches past both edges, so it covers all 16 rows
  // from x = 100 to the right edge.
  e.Fill(100, 0, 575, 15, 1);
  EXPECT_EQ(e.page.dots, sheets[0].dots);
}

// Without a page begun there is nowhere to draw: the command leaves no sheet and exactly one
// problem, whose text mentions the label.
TEST(LabelMode, ElementsOutsideAPageAreReported) {
  CommandCapture capture;
  RB_Label_DrawRect(capture.handle(), 0, 0, 10, 10, 1);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(sheets.empty());
  ASSERT_EQ(1u, problems.size());
  EXPECT_NE(std::string::npos, problems[0].what.find("label"));
}

}  // namespace
}  // namespace zvrender::test
