// Printer-side symbols: barcodes and QR codes rendered from the commands the library sends
// must read back, with zbarimg, as the data that was sent; their geometry follows the barcode
// settings (unit width, height, readable text).
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

// Rows [top, bottom) of the first and last dot in the sheet.
struct Extent {
  // Columns are half-open like the rows, [left, right), so right - left is the width in dots. All
  // four stay -1 when the sheet has no dot, which makes both differences 0.
  int left = -1, right = -1, top = -1, bottom = -1;
};

// Goes row by row from the top: the first dot met fixes top, and each later one moves bottom on.
// The columns need a minimum and a maximum, because a lower row may reach further to either side.
Extent DotsOf(const Bitmap& sheet) {
  Extent e;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      if (!sheet.At(x, y)) continue;
      if (e.top < 0) e.top = y;
      e.bottom = y + 1;
      // The -1 start value must be replaced, not compared: std::min would keep it for good. The
      // right edge needs no such test, since x + 1 is at least 1.
      e.left = e.left < 0 ? x : std::min(e.left, x);
      e.right = std::max(e.right, x + 1);
    }
  }
  return e;
}

TEST(Symbols, ReceiptWithCode128AndQrReadsBack) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  ASSERT_EQ(1, RB_Pos_SetAlignment(h, 1));
  ASSERT_EQ(1, RB_Pos_PrintText(h, "Order 42\n"));
  ASSERT_EQ(1, RB_Pos_SetBarcodeUnitWidth(h, 2));
  ASSERT_EQ(1, RB_Pos_SetBarcodeHeight(h, 80));
  ASSERT_EQ(1, RB_Pos_SetBarcodeReadableTextPosition(h, 2));
  ASSERT_EQ(1, RB_Pos_PrintBarcode_Code128Auto(h, "AB12345678cd"));
  ASSERT_EQ(1, RB_Pos_FeedLine(h, 2));
  // The unit width is printer state that also sets the module size of QR codes, so this changes
  // the QR code below and leaves the barcode already sent at 2.
  ASSERT_EQ(1, RB_Pos_SetBarcodeUnitWidth(h, 4));
  ASSERT_EQ(1, RB_Pos_PrintQRCode(h, 0, 2, "https://example.com/receipt/42?x=1"));
  ASSERT_EQ(1, RB_Pos_FeedLine(h, 3));
  ASSERT_EQ(1, RB_Pos_FullCutPaper(h));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  auto symbols = ReadSymbols(sheets[0]);
  // Sorting makes the comparison independent of the order in which the symbols are found; the
  // expected list is in sorted order too.
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ((std::vector<std::string>{"CODE-128:AB12345678cd",
                                      "QR-Code:https://example.com/receipt/42?x=1"}),
            symbols);
}

struct BarcodeCase {
  const char* name;
  int type;
  std::string data;
  // Differs from data where the symbology adds a check digit: "400638133393" has a weighted sum of
  // 20 + 3 * 23 = 89, so 1 is appended to reach 90.
  std::string read;  // zbarimg's line
};

class BarcodeTypes : public ::testing::TestWithParam<BarcodeCase> {};

TEST_P(BarcodeTypes, ReadsBack) {
  const BarcodeCase& c = GetParam();
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_SetAlignment(h, 1);
  RB_Pos_SetBarcodeUnitWidth(h, 3);
  RB_Pos_SetBarcodeHeight(h, 100);
  RB_Pos_FeedLine(h, 1);
  ASSERT_EQ(1, RB_Pos_PrintBarcode(h, c.type, c.data.c_str()));
  RB_Pos_FeedLine(h, 2);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  // The whole list is compared, so a second, spurious symbol fails the test as surely as a misread
  // one.
  EXPECT_EQ(std::vector<std::string>{c.read}, ReadSymbols(sheets[0]));
}

// UPC-A reads as EAN-13 with a 0 in front, and its check digit 5 is added. In the Code 128 row {B
// and {C switch code sets; in set C each byte is a pair of digits, so 0x0C, 0x22, 0x38 read as 12,
// 34, 56. Types 69 and 4 both give Code 39.
INSTANTIATE_TEST_SUITE_P(
    Table, BarcodeTypes,
    ::testing::Values(BarcodeCase{"UpcA", 65, "01234567890", "EAN-13:0012345678905"},
                      BarcodeCase{"Ean13", 67, "400638133393", "EAN-13:4006381333931"},
                      BarcodeCase{"Ean8", 68, "9638507", "EAN-8:96385074"},
                      BarcodeCase{"Code39", 69, "ZORVANE-42", "CODE-39:ZORVANE-42"},
                      BarcodeCase{"Interleaved2of5", 70, "12345670", "I2/5:12345670"},
                      BarcodeCase{"Codabar", 71, "A40156B", "Codabar:A40156B"},
                      BarcodeCase{"Code93", 72, "CODE93", "CODE-93:CODE93"},
                      BarcodeCase{"Code128CodeSets", 73, "{BNo.{C\x0c\x22\x38",
                                  "CODE-128:No.123456"},
                      BarcodeCase{"FormatAType4", 4, "ABC", "CODE-39:ABC"}),
    [](const ::testing::TestParamInfo<BarcodeCase>& param) {
      // GoogleTest accepts only letters, digits and underscores here, and each name must be unique
      // in the suite.
      return std::string(param.param.name);
    });

TEST(Symbols, BarcodeGeometryFollowsTheSettings) {
  // Code 39 of "1": start, 1, stop = 3 characters of 13 units plus 2 gaps, at unit width 2.
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_SetBarcodeUnitWidth(h, 2);
  RB_Pos_SetBarcodeHeight(h, 50);
  RB_Pos_SetBarcodeReadableTextPosition(h, 0);
  RB_Pos_PrintBarcode(h, 69, "1");
  // Unit width and height carry over from the first symbol; only the text settings change, so both
  // symbols have the same bars.
  RB_Pos_SetBarcodeReadableTextPosition(h, 3);
  RB_Pos_SetBarcodeReadableTextFontType(h, 1);
  RB_Pos_PrintBarcode(h, 69, "1");
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  // Type 4 stands for the 69 printed above: both are Code 39.
  const std::int32_t width = RB_Barcode_GetBarcodeWidth(4, 2, "1");
  ASSERT_GT(width, 0);
  // First symbol: bars only, 50 rows, starting at the left edge.
  const Bitmap& s = sheets[0];
  for (int y = 0; y < 50; ++y) {
    EXPECT_EQ(1, s.At(0, y)) << y;
  }
  // Second: readable text of font 1 (18-dot lines) above and below the 50 rows of bars.
  EXPECT_EQ(50 + 50 + 2 * 18, s.height);
  // Counts the rows equal to row 68, the first bar row of the second symbol (50 rows of the first
  // symbol, then 18 of text). Counting starts at row 50 because the first symbol has the same bars
  // and would add 50 more.
  int rowsWithBars = 0;
  for (int y = 50; y < s.height; ++y) {
    bool allBars = true;
    std::vector<std::uint8_t> first = Region(s, 0, 50 + 18, width, 1);
    allBars = Region(s, 0, y, width, 1) == first;
    rowsWithBars += allBars;
  }
  EXPECT_EQ(50, rowsWithBars);
}

TEST(Symbols, EpsonQrCommandsReadBack) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_SetAlignment(h, 1);
  RB_Pos_FeedLine(h, 1);
  ASSERT_EQ(1, RB_Pos_PrintQRCodeUseEpsonCmd(h, 5, 3, "Epson form 1234"));
  RB_Pos_FeedLine(h, 2);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(std::vector<std::string>{"QR-Code:Epson form 1234"}, ReadSymbols(sheets[0]));
  // Module size 5: the symbol's width is a multiple of 5 dots.
  const Extent e = DotsOf(sheets[0]);
  // A sheet without dots would also give 0 here; the read-back above is what proves that a symbol
  // was drawn.
  EXPECT_EQ(0, (e.right - e.left) % 5);
}

// Here the module size comes from the barcode unit width, whereas the Epson command takes its own
// as an argument. No feed follows the symbol, so the sheet is exactly as high: 63 rows.
TEST(Symbols, QrModulesAreTheUnitWidth) {
  CommandCapture capture;
  RB_Pos_SetBarcodeUnitWidth(capture.handle(), 3);
  RB_Pos_PrintQRCode(capture.handle(), 1, 1, "hello");
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  const Extent e = DotsOf(sheets[0]);
  EXPECT_EQ(21 * 3, e.right - e.left);  // version 1: 21 modules
  EXPECT_EQ(21 * 3, e.bottom - e.top);
  EXPECT_EQ(21 * 3, sheets[0].height);
}

TEST(Symbols, DoubleQrDrawsBothAtTheirPositions) {
  CommandCapture capture;
  ASSERT_EQ(1, RB_Pos_PrintDoubleQRCode(capture.handle(), 4, 20, 2, 1, "left one", 320, 2, 1,
                                        "right one"));
  RB_Pos_FeedLine(capture.handle(), 2);
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  auto symbols = ReadSymbols(sheets[0]);
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ((std::vector<std::string>{"QR-Code:left one", "QR-Code:right one"}), symbols);
  // The extent spans both symbols, so its left edge is that of the first one, sent with position
  // 20.
  EXPECT_EQ(20, DotsOf(sheets[0]).left);
}

TEST(Symbols, HorizontalLines) {
  CommandCapture capture;
  // Both end dots are included: 10 to 109 is 100 dots, hence the fill up to begin() + 110 below.
  ASSERT_EQ(1, RB_Pos_PrintHorizontalLineSpecifyThickness(capture.handle(), 10, 109, 3));
  const std::int32_t starts[] = {0, 200};
  const std::int32_t ends[] = {99, 299};
  ASSERT_EQ(1, RB_Pos_PrintMultipleHorizontalLinesAtOneRow(capture.handle(), 2, starts, ends));
  const auto sheets = Render(capture.Bytes());
  ASSERT_EQ(1u, sheets.size());
  // Three rows of the thick line plus one for the pair, which shares a row. It is an ASSERT
  // because the checks below read rows 0 to 3.
  ASSERT_EQ(4, sheets[0].height);
  for (int y = 0; y < 3; ++y) {
    std::vector<std::uint8_t> expected(576, 0);
    std::fill(expected.begin() + 10, expected.begin() + 110, 1);
    EXPECT_EQ(expected, Region(sheets[0], 0, y, 576, 1)) << y;
  }
  // The starts and ends pair up by index: 0 to 99 and 200 to 299, each 100 dots long with its end
  // included.
  std::vector<std::uint8_t> expected(576, 0);
  std::fill(expected.begin(), expected.begin() + 100, 1);
  std::fill(expected.begin() + 200, expected.begin() + 300, 1);
  EXPECT_EQ(expected, Region(sheets[0], 0, 3, 576, 1));
}

TEST(Symbols, Pdf417IsAsWideAsItsColumnsWithoutProblems) {
  CommandCapture capture;
  ASSERT_EQ(
      1, RB_Pos_PrintPDF417BarcodeUseEpsonCmd(capture.handle(), 3, 10, 2, 3, 1, 0, "PDF417 data"));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  const Extent e = DotsOf(sheets[0]);
  // Start, left indicator, 3 data columns, right indicator (17 modules each), stop (18), at 2
  // dots a module.
  EXPECT_EQ((3 * 17 + 69) * 2, e.right - e.left);
  // A PDF417 row starts and ends with a bar, so opposite corners of the extent must be dark.
  EXPECT_EQ(1, sheets[0].At(e.left, e.top));
  EXPECT_EQ(1, sheets[0].At(e.right - 1, e.bottom - 1));
}

TEST(Symbols, RejectedBarcodeDataIsReportedNotDrawn) {
  CommandCapture capture;
  // The library returns 1 and sends the data unchecked against the symbology; the renderer is the
  // one to reject it. The command is the first in the stream, hence offset 0, and with nothing
  // drawn or fed there is no sheet.
  ASSERT_EQ(1, RB_Pos_PrintBarcode(capture.handle(), 67, "12AB"));  // EAN-13 needs digits
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(sheets.empty());
  ASSERT_EQ(1u, problems.size());
  EXPECT_EQ(0u, problems[0].offset);
}

}  // namespace
}  // namespace zvrender::test
