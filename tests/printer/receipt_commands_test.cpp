// The one-command receipt exports: exact bytes, argument wrapping, negative offsets and clamps.
#include <gtest/gtest.h>

#include "printer/CommandTable.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

// Builds the table that CommandTableTest runs: a case name, a call on a handle, and the exact
// bytes expected as hex. One-byte arguments keep their low 8 bits, so an alignment of 258 is sent
// as 02 and -1 as FF. Two-byte arguments keep their low 16 bits, low byte first: 70000 is 0x11170
// and goes out as 70 11, while -70000 becomes 61072 (0xEE90) and goes out as 90 EE.
// SetTextUnderline is the only case that sends two commands in one call.
std::vector<CommandCase> ReceiptCases() {
  // Some rows do more than cut the argument to size. Text scale packs the low three bits of each
  // value, width in the high half: 7 and 2 give 72, while 8 and 9 give 01. FeedDot clamps above
  // 255, so 0x7FFFFF01 feeds FF and not its low byte 01, but a negative count still wraps, -255
  // giving 01. Beep divides the duration by 100 toward zero before wrapping: 250 gives 02, 99
  // gives 00, -250 gives -2 or FE, and 25600 gives 256, which wraps to 00.
  return {
      {"PrintText", [](RB_HANDLE h) { return RB_Pos_PrintText(h, "Hello\n"); },
       "48 65 6C 6C 6F 0A"},
      {"PrintTextHighBytes", [](RB_HANDLE h) { return RB_Pos_PrintText(h, "\xE4\xB8\xAD"); },
       "E4 B8 AD"},
      {"PrintTextInBytesWithZeroBytes",
       [](RB_HANDLE h) { return RB_Pos_PrintTextInBytes(h, "A\0B\0C", 4); }, "41 00 42 00"},
      {"PrintTextInBytesFirstBytesOnly",
       [](RB_HANDLE h) { return RB_Pos_PrintTextInBytes(h, "ABCD", 2); }, "41 42"},
      {"ResetPrinter", [](RB_HANDLE h) { return RB_Pos_ResetPrinter(h); }, "1B 40"},
      {"PrintSelfTestPage", [](RB_HANDLE h) { return RB_Pos_PrintSelfTestPage(h); }, "12 54"},
      {"SetAlignment", [](RB_HANDLE h) { return RB_Pos_SetAlignment(h, 1); }, "1B 61 01"},
      {"SetAlignmentWraps", [](RB_HANDLE h) { return RB_Pos_SetAlignment(h, 258); }, "1B 61 02"},
      {"SetAlignmentNegative", [](RB_HANDLE h) { return RB_Pos_SetAlignment(h, -1); }, "1B 61 FF"},
      {"SetTextBold", [](RB_HANDLE h) { return RB_Pos_SetTextBold(h, 1); }, "1B 45 01"},
      {"SetTextUnderline", [](RB_HANDLE h) { return RB_Pos_SetTextUnderline(h, 2); },
       "1B 2D 02 1C 2D 02", 2},
      {"SetTextScale1x1", [](RB_HANDLE h) { return RB_Pos_SetTextScale(h, 1, 1); }, "1D 21 11"},
      {"SetTextScale7x2", [](RB_HANDLE h) { return RB_Pos_SetTextScale(h, 7, 2); }, "1D 21 72"},
      {"SetTextScaleDropsHighBits", [](RB_HANDLE h) { return RB_Pos_SetTextScale(h, 8, 9); },
       "1D 21 01"},
      {"SetTextScaleNegative", [](RB_HANDLE h) { return RB_Pos_SetTextScale(h, -1, 0); },
       "1D 21 70"},
      {"SetTextRotate", [](RB_HANDLE h) { return RB_Pos_SetTextRotate(h, 1); }, "1B 56 01"},
      {"SetTextUpsideDown", [](RB_HANDLE h) { return RB_Pos_SetTextUpsideDown(h, 1); }, "1B 7B 01"},
      {"SetTextWhiteOnBlack", [](RB_HANDLE h) { return RB_Pos_SetTextWhiteOnBlack(h, 1); },
       "1D 42 01"},
      {"SetTextLineHeight", [](RB_HANDLE h) { return RB_Pos_SetTextLineHeight(h, 32); },
       "1B 33 20"},
      {"SetTextLineHeightWraps", [](RB_HANDLE h) { return RB_Pos_SetTextLineHeight(h, 300); },
       "1B 33 2C"},
      {"SetAsciiTextFontType", [](RB_HANDLE h) { return RB_Pos_SetAsciiTextFontType(h, 1); },
       "1B 4D 01"},
      {"SetAsciiTextCharRightSpacing",
       [](RB_HANDLE h) { return RB_Pos_SetAsciiTextCharRightSpacing(h, 5); }, "1B 20 05"},
      {"SetKanjiTextCharSpacing",
       [](RB_HANDLE h) { return RB_Pos_SetKanjiTextCharSpacing(h, 2, 3); }, "1C 53 02 03"},
      {"SetKanjiTextCharSpacingWraps",
       [](RB_HANDLE h) { return RB_Pos_SetKanjiTextCharSpacing(h, 256, -1); }, "1C 53 00 FF"},
      {"SetSingleByteMode", [](RB_HANDLE h) { return RB_Pos_SetSingleByteMode(h); }, "1C 2E"},
      {"SetMultiByteMode", [](RB_HANDLE h) { return RB_Pos_SetMultiByteMode(h); }, "1C 26"},
      {"SetMultiByteEncoding", [](RB_HANDLE h) { return RB_Pos_SetMultiByteEncoding(h, 1); },
       "1B 39 01"},
      {"SetCharacterSet", [](RB_HANDLE h) { return RB_Pos_SetCharacterSet(h, 15); }, "1B 52 0F"},
      {"SetCharacterCodepage", [](RB_HANDLE h) { return RB_Pos_SetCharacterCodepage(h, 16); },
       "1B 74 10"},
      {"SetHorizontalAbsolutePrintPosition",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalAbsolutePrintPosition(h, 0x1234); },
       "1B 24 34 12"},
      {"SetHorizontalAbsolutePrintPositionWraps",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalAbsolutePrintPosition(h, 70000); },
       "1B 24 70 11"},
      {"SetHorizontalAbsolutePrintPositionNegative",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalAbsolutePrintPosition(h, -1); }, "1B 24 FF FF"},
      {"SetHorizontalRelativePrintPositionMinus1",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalRelativePrintPosition(h, -1); }, "1B 5C FF FF"},
      {"SetHorizontalRelativePrintPositionMinus10",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalRelativePrintPosition(h, -10); },
       "1B 5C F6 FF"},
      {"SetHorizontalRelativePrintPosition10",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalRelativePrintPosition(h, 10); }, "1B 5C 0A 00"},
      {"SetHorizontalRelativePrintPositionMinus65536",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalRelativePrintPosition(h, -65536); },
       "1B 5C 00 00"},
      {"SetHorizontalRelativePrintPositionMinus70000",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalRelativePrintPosition(h, -70000); },
       "1B 5C 90 EE"},
      {"SetHorizontalRelativePrintPosition40000",
       [](RB_HANDLE h) { return RB_Pos_SetHorizontalRelativePrintPosition(h, 40000); },
       "1B 5C 40 9C"},
      {"SetVerticalAbsolutePrintPosition",
       [](RB_HANDLE h) { return RB_Pos_SetVerticalAbsolutePrintPosition(h, 300); }, "1D 24 2C 01"},
      {"SetVerticalRelativePrintPositionMinus2",
       [](RB_HANDLE h) { return RB_Pos_SetVerticalRelativePrintPosition(h, -2); }, "1D 5C FE FF"},
      {"SetVerticalRelativePrintPosition5",
       [](RB_HANDLE h) { return RB_Pos_SetVerticalRelativePrintPosition(h, 5); }, "1D 5C 05 00"},
      {"SetMovementUnit", [](RB_HANDLE h) { return RB_Pos_SetMovementUnit(h, 180, 360); },
       "1D 50 B4 68"},
      {"SetPrintAreaLeftMargin",
       [](RB_HANDLE h) { return RB_Pos_SetPrintAreaLeftMargin(h, 0x1234); }, "1D 4C 34 12"},
      {"SetPrintAreaWidth", [](RB_HANDLE h) { return RB_Pos_SetPrintAreaWidth(h, 576); },
       "1D 57 40 02"},
      {"SetPrintDensity", [](RB_HANDLE h) { return RB_Pos_SetPrintDensity(h, 3); }, "12 23 03"},
      {"SetPrintSpeed", [](RB_HANDLE h) { return RB_Pos_SetPrintSpeed(h, 300); },
       "1F 28 73 02 00 2C 01"},
      {"SetPrintSpeedWraps", [](RB_HANDLE h) { return RB_Pos_SetPrintSpeed(h, 70000); },
       "1F 28 73 02 00 70 11"},
      {"FeedLine", [](RB_HANDLE h) { return RB_Pos_FeedLine(h, 3); }, "1B 64 03"},
      {"FeedLineWraps", [](RB_HANDLE h) { return RB_Pos_FeedLine(h, 256); }, "1B 64 00"},
      {"FeedDot", [](RB_HANDLE h) { return RB_Pos_FeedDot(h, 100); }, "1B 4A 64"},
      {"FeedDot255", [](RB_HANDLE h) { return RB_Pos_FeedDot(h, 255); }, "1B 4A FF"},
      {"FeedDotClampsAbove255", [](RB_HANDLE h) { return RB_Pos_FeedDot(h, 300); }, "1B 4A FF"},
      {"FeedDotClampsLargeCounts", [](RB_HANDLE h) { return RB_Pos_FeedDot(h, 0x7FFFFF01); },
       "1B 4A FF"},
      {"FeedDotNegativeWraps", [](RB_HANDLE h) { return RB_Pos_FeedDot(h, -255); }, "1B 4A 01"},
      {"FullCutPaper", [](RB_HANDLE h) { return RB_Pos_FullCutPaper(h); }, "1B 69"},
      {"HalfCutPaper", [](RB_HANDLE h) { return RB_Pos_HalfCutPaper(h); }, "1B 6D"},
      {"FeedAndHalfCutPaper", [](RB_HANDLE h) { return RB_Pos_FeedAndHalfCutPaper(h); },
       "1D 56 42 00"},
      {"KickOutDrawer", [](RB_HANDLE h) { return RB_Pos_KickOutDrawer(h, 0, 25, 250); },
       "1B 70 00 19 FA"},
      {"KickOutDrawerWraps", [](RB_HANDLE h) { return RB_Pos_KickOutDrawer(h, 1, 256, -1); },
       "1B 70 01 00 FF"},
      {"Beep", [](RB_HANDLE h) { return RB_Pos_Beep(h, 3, 250); }, "1B 42 03 02"},
      {"BeepShorterThan100ms", [](RB_HANDLE h) { return RB_Pos_Beep(h, 1, 99); }, "1B 42 01 00"},
      {"BeepOneSecond", [](RB_HANDLE h) { return RB_Pos_Beep(h, 1, 1000); }, "1B 42 01 0A"},
      {"BeepDurationWraps", [](RB_HANDLE h) { return RB_Pos_Beep(h, 258, 25600); }, "1B 42 02 00"},
      {"BeepNegativeDurationTruncatesTowardZero",
       [](RB_HANDLE h) { return RB_Pos_Beep(h, 1, -250); }, "1B 42 01 FE"},
      {"SetBarcodeUnitWidth", [](RB_HANDLE h) { return RB_Pos_SetBarcodeUnitWidth(h, 3); },
       "1D 77 03"},
      {"SetBarcodeHeight", [](RB_HANDLE h) { return RB_Pos_SetBarcodeHeight(h, 80); }, "1D 68 50"},
      {"SetBarcodeReadableTextPosition",
       [](RB_HANDLE h) { return RB_Pos_SetBarcodeReadableTextPosition(h, 2); }, "1D 48 02"},
      {"SetBarcodeReadableTextFontType",
       [](RB_HANDLE h) { return RB_Pos_SetBarcodeReadableTextFontType(h, 1); }, "1D 66 01"},
  };
}

// Runs the shared CommandTableTest body once for each row. The prefix Receipt keeps these test
// names apart from the Symbols instantiation of the same fixture in symbol_commands_test.cpp.
INSTANTIATE_TEST_SUITE_P(Receipt, CommandTableTest, ::testing::ValuesIn(ReceiptCases()),
                         CommandCaseName);

TEST(ReceiptTextTest, NullTextOrDataSendsNothing) {
  MemoryBufferHandle memory;
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintText(memory.get(), nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInBytes(memory.get(), nullptr, 0),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInBytes(memory.get(), nullptr, 4),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(memory.Hex(), "");
}

TEST(ReceiptTextTest, NegativeLengthSendsNothing) {
  MemoryBufferHandle memory;
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInBytes(memory.get(), "AB", -1), RB_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(memory.Hex(), "");
}

// Zero bytes written out of zero requested counts as a complete write, so both exports return 1.
// The scripted port is needed because the written bytes alone cannot tell an empty write from no
// write at all; the call count of 2 can.
TEST(ReceiptTextTest, EmptyTextIsAZeroByteWrite) {
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(RB_Pos_PrintText(handle, ""), 1);
  EXPECT_EQ(RB_Pos_PrintTextInBytes(handle, "AB", 0), 1);
  EXPECT_EQ(port.WriteCalls(), 2);
  EXPECT_TRUE(port.Written().empty());
  RB_Port_Close(handle);
}

// 5000 bytes must reach the port in a single call, so a change that splits text into chunks fails
// on the call count even though the total size stays the same.
TEST(ReceiptTextTest, LongTextGoesOutInOneWrite) {
  const std::string text(5000, 'x');
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(RB_Pos_PrintText(handle, text.c_str()), 1);
  EXPECT_EQ(port.WriteCalls(), 1);
  EXPECT_EQ(port.Written().size(), text.size());
  RB_Port_Close(handle);
}

// Both underline commands always go out; a short first write still fails the export.
TEST(ReceiptUnderlineTest, ShortFirstWriteFailsButTheSecondIsStillSent) {
  ScriptedPort port;
  port.SetWriteResult(1);
  port.OnWrite([&port](const std::vector<uint8_t>&) { port.SetWriteResult(-2); });
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(RB_Pos_SetTextUnderline(handle, 1), RB_ERROR_WRITE_FAILED);
  EXPECT_EQ(port.WriteCalls(), 2);
  EXPECT_EQ(ToHex(port.Written()), "1B 1C 2D 01");
  RB_Port_Close(handle);
}

TEST(ReceiptUnderlineTest, ShortSecondWriteFails) {
  ScriptedPort port;
  port.OnWrite([&port](const std::vector<uint8_t>&) { port.SetWriteResult(2); });
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(RB_Pos_SetTextUnderline(handle, 1), RB_ERROR_WRITE_FAILED);
  EXPECT_EQ(ToHex(port.Written()), "1B 2D 01 1C 2D");
  RB_Port_Close(handle);
}

}  // namespace
}  // namespace zorvane::test
