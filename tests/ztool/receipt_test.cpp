// A whole receipt from one zorvane print command: blocks in the order given, formatting that
// applies to the blocks after it (and is put back to the printer's defaults at the end),
// symbols and images on a line of their own with a gap, and barcode data whose check digit is
// wrong refused with the digit it should be.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PrintFixtures.h"
#include "ToolProcess.h"
#include "support/Hex.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// Runs the tool's print command with its port set to "-" and judges what comes out on stdout. In
// the parameterized half, each case pairs command-line options with the library calls that should
// produce the same output; the test runs the tool once, has BytesOfCalls turn the calls into
// bytes, and compares the two as hex. The later tests look at refusals: the command must end with
// status 2 and leave stdout empty, so a bad receipt is not half sent. The cases share no state, so
// they can run in any order.
struct ReceiptCase {
  std::string name;
  std::vector<std::string> options;
  std::function<void(RB_HANDLE)> calls;  // what the printer must get, made with the library
};

class ReceiptTest : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(ReceiptTest, SendsTheCallsInOrder) {
  const ReceiptCase& c = GetParam();
  std::vector<std::string> arguments = {"print", "--port", "-"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  // The second argument is the text that "--file -" reads in the open-line case; the other cases
  // give no such option and leave it unread.
  const ToolResult result = RunTool(arguments, "no line end");
  // A run that failed has no receipt worth comparing, so the test stops here and shows the tool's
  // own message.
  ASSERT_EQ(result.status, 0) << result.err;
  // Comparing hex text keeps control bytes readable when a case fails.
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(result.out.data()), result.out.size()),
            ToHex(BytesOfCalls(c.calls)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptTest,
    ::testing::Values(
        ReceiptCase{"FormattingAppliesToTheFollowingBlocks",
                    {"--align", "center", "--bold", "--size", "2x2", "--text", "CAFE", "--no-bold",
                     "--size", "1x1", "--align", "left", "--text", "table 4"},
                    [](RB_HANDLE h) {
                      RB_Pos_SetAlignment(h, 1);
                      RB_Pos_SetTextBold(h, 1);
                      // The library counts scale from zero, so each factor goes in less one: 2x2
                      // becomes 1, 1 and 1x1 becomes 0, 0.
                      RB_Pos_SetTextScale(h, 1, 1);
                      RB_Pos_PrintText(h, "CAFE\n");
                      // The options came as --no-bold, --size, --align, but the calls go
                      // alignment, bold, scale. Changes are gathered and sent in one fixed order
                      // just before the next block, so this list must follow that order and not
                      // the command line's.
                      RB_Pos_SetAlignment(h, 0);
                      RB_Pos_SetTextBold(h, 0);
                      RB_Pos_SetTextScale(h, 0, 0);
                      // No calls follow the last block, because the options have already brought
                      // each setting back to its default.
                      RB_Pos_PrintText(h, "table 4\n");
                    }},
        ReceiptCase{
            "ChangedFormattingIsPutBackAtTheEnd",
            {"--underline", "--font", "b", "--size", "3x1", "--align", "right", "--text", "x"},
            [](RB_HANDLE h) {
              // Alignment is given last but sent first; the order is alignment, underline, scale,
              // font.
              RB_Pos_SetAlignment(h, 2);
              RB_Pos_SetTextUnderline(h, 1);
              // 3x1 is width 3 and height 1, less one each: 2, 0.
              RB_Pos_SetTextScale(h, 2, 0);
              RB_Pos_SetAsciiTextFontType(h, 1);
              RB_Pos_PrintText(h, "x\n");
              // Only the four settings that were changed are put back, in the order they were set.
              // Bold was not touched, so no call for it may appear.
              RB_Pos_SetAlignment(h, 0);
              RB_Pos_SetTextUnderline(h, 0);
              RB_Pos_SetTextScale(h, 0, 0);
              RB_Pos_SetAsciiTextFontType(h, 0);
            }},
        ReceiptCase{"ConsecutiveSymbolsHaveAGap",
                    {"--qr", "A", "--qr", "B", "--barcode", "code128:X1"},
                    [](RB_HANDLE h) {
                      RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "A");
                      // The gap of 16 dots stands between two symbols; there is none before the
                      // first or after the last.
                      RB_Pos_FeedDot(h, 16);
                      RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "B");
                      RB_Pos_FeedDot(h, 16);
                      // Without --hri a barcode gets position 2, set just before it and put back
                      // to 0 after it.
                      RB_Pos_SetBarcodeReadableTextPosition(h, 2);
                      RB_Pos_PrintBarcode_Code128Auto(h, "X1");
                      RB_Pos_SetBarcodeReadableTextPosition(h, 0);
                    }},
        ReceiptCase{"ASymbolAfterAnOpenLineStartsANewLine",
                    {"--file", "-", "--qr", "A"},
                    [](RB_HANDLE h) {
                      RB_Pos_PrintText(h, "no line end");
                      // The input has no line end, so one is added before the gap; otherwise the
                      // symbol would follow on an open line.
                      RB_Pos_PrintText(h, "\n");
                      RB_Pos_FeedDot(h, 16);
                      RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "A");
                    }},
        ReceiptCase{"DigitsPositionAppliesToTheFollowingBarcodes",
                    {"--hri", "both", "--barcode", "ean8:9638507", "--hri", "none", "--barcode",
                     "ean8:96385074"},
                    [](RB_HANDLE h) {
                      RB_Pos_SetBarcodeReadableTextPosition(h, 3);
                      // Seven digits are passed on as given, without adding the check digit; the
                      // second barcode carries all eight.
                      RB_Pos_PrintBarcode(h, 68, "9638507");
                      RB_Pos_FeedDot(h, 16);
                      // "none" is 0, which is also the default, so nothing is left to put back at
                      // the end.
                      RB_Pos_SetBarcodeReadableTextPosition(h, 0);
                      RB_Pos_PrintBarcode(h, 68, "96385074");
                    }},
        ReceiptCase{"FeedsCutsAndTheDrawerComeWhereGiven",
                    {"--text", "a", "--cut", "--feed", "2", "--qr", "B", "--cut", "--drawer"},
                    [](RB_HANDLE h) {
                      RB_Pos_PrintText(h, "a\n");
                      // A cut first feeds 3 lines, in addition to any --feed the user gave.
                      RB_Pos_FeedLine(h, 3);
                      RB_Pos_FullCutPaper(h);
                      RB_Pos_FeedLine(h, 2);
                      // No 16-dot gap here: the symbol comes after a cut and a feed, not straight
                      // after a text line or another symbol.
                      RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "B");
                      RB_Pos_FeedLine(h, 3);
                      RB_Pos_FullCutPaper(h);
                      RB_Pos_KickOutDrawer(h, 0, 25, 250);
                    }}),
    [](const ::testing::TestParamInfo<ReceiptCase>& param) { return param.param.name; });

struct CheckDigitCase {
  std::string barcode;
  std::string expected;  // "" when the data is right
};

TEST(BarcodeCheckDigitTest, AWrongCheckDigitIsRefusedNamingTheRightOne) {
  // The ean13 digits 590123412345, weighted 1 and 3 in turn, sum to 17 + 3 * 22 = 83, so 7
  // completes the next ten. Data one digit short, as in the third entry, has no check digit to be
  // wrong and is accepted, and code39 is accepted as it is.
  const std::vector<CheckDigitCase> cases = {
      {"ean13:5901234123458", "7"}, {"ean13:5901234123457", ""}, {"ean13:590123412345", ""},
      {"upca:036000291453", "2"},   {"upca:036000291452", ""},   {"ean8:96385075", "4"},
      {"ean8:96385074", ""},        {"upce:04252615", "4"},      {"upce:04252614", ""},
      {"code39:ABC", ""},
  };
  for (const CheckDigitCase& c : cases) {
    const ToolResult result = RunTool({"print", "--port", "-", "--barcode", c.barcode});
    if (c.expected.empty()) {
      EXPECT_EQ(result.status, 0) << c.barcode << ": " << result.err;
      continue;
    }
    EXPECT_EQ(result.status, 2) << c.barcode;
    // The wrong digit is the last character of the data, so for ean13:5901234123458 the message
    // must say 8, expected 7.
    EXPECT_NE(result.err.find("wrong check digit " + std::string(1, c.barcode.back()) +
                              ", expected " + c.expected),
              std::string::npos)
        << c.barcode << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << c.barcode;
  }
}

TEST(ReceiptOptionTest, BadFormattingValuesAreUsageErrors) {
  // Feeds of 0 and 256 are refused, and "2" is no size because the height is missing. The last
  // entry is well formed but gives nothing to print.
  const std::vector<std::vector<std::string>> cases = {
      {"--align", "middle"}, {"--size", "9x1"}, {"--size", "2"},   {"--font", "c"},
      {"--hri", "under"},    {"--feed", "0"},   {"--feed", "256"}, {"--bold"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> arguments = {"print", "--port", "-"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2) << options.front() << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << options.front();
  }
}

}  // namespace
}  // namespace zorvane::test
