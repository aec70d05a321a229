// Page mode through a memory buffer: where elements land for the alignment codes and the
// four directions, how text, barcodes, QR codes and images are measured, and the exact bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/PageTestSupport.h"
#include "printer/image/RasterCommands.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

// Checks page-mode calls by the exact bytes they leave in a memory buffer, and on a scripted port
// by how many writes follow a refused one. The expected text is mostly built from a position pair,
// made by Position out of Le16 values, followed by the element's own bytes. The page area,
// direction, text scale and barcode settings stay with the handle and steer later draws, so a test
// sets them first and then clears the buffer; UseArea does this for the area and direction. After
// that, Sent holds only what the call under test wrote.
std::string Le16(int32_t value) {
  const std::vector<uint8_t> bytes{static_cast<uint8_t>(value & 0xFF),
                                   static_cast<uint8_t>((value >> 8) & 0xFF)};
  return ToHex(bytes);
}

// x and y travel in separate commands, 1B 24 and 1D 24, each with a low-byte-first value. Negative
// values wrap to 16 bits, so a y of -7 ends in F9 FF. The trailing space lets a caller append more
// hex.
std::string Position(int32_t x, int32_t y) {
  return "1B 24 " + Le16(x) + " 1D 24 " + Le16(y) + " ";
}

std::string HexOf(const std::string& text) {
  return ToHex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A handle with a 384 x 800 page area in `direction`; the buffer is emptied afterwards.
class PageMode : public ::testing::Test {
 protected:
  void UseArea(int32_t direction = 0) {
    ASSERT_EQ(RB_Page_SetPageArea(memory_.get(), 0, 0, 384, 800), 1);
    ASSERT_EQ(RB_Page_SetPageDrawDirection(memory_.get(), direction), 1);
    // The two setters send bytes of their own, which would otherwise stand in front of every
    // expected string.
    memory_.Clear();
  }
  RB_HANDLE h() const { return memory_.get(); }
  std::string Sent() const { return memory_.Hex(); }

  // gtest builds a new fixture for each test, so no area or text setting carries over from one
  // test to another.
  MemoryBufferHandle memory_;
};

TEST_F(PageMode, AreaAndDirectionBytes) {
  EXPECT_EQ(RB_Page_SetPageArea(h(), 10, 20, 384, 800), 1);
  EXPECT_EQ(RB_Page_SetPageDrawDirection(h(), 0x103), 1);
  // 384 is 0x180, sent as 80 01, and 800 is 0x320, sent as 20 03. The direction keeps its low
  // byte, 0x103 becoming 03.
  EXPECT_EQ(Sent(), Normal("1B 57 0A 00 14 00 80 01 20 03 1B 54 03"));
}

TEST_F(PageMode, TenCharactersCentredAtTheTop) {
  UseArea();
  EXPECT_EQ(RB_Page_DrawText(h(), -2, 0, "ABCDEFGHIJ"), 1);
  // Ten characters of 12 dots are 120 wide, so x is (384 - 120) / 2 = 132 = 0x84; y is 0 + 24 - 3
  // = 21 = 0x15.
  EXPECT_EQ(Sent(), Normal("1B 24 84 00 1D 24 15 00 " + HexOf("ABCDEFGHIJ")));
}

// One placement: x and y are the arguments as passed, either coordinates or the codes -1 start, -2
// centre and -3 end. sentX and sentY are what must reach the printer, with the move down to the
// baseline included in sentY.
struct Placement {
  const char* name;
  int32_t direction;
  int32_t x;
  int32_t y;
  int32_t sentX;
  int32_t sentY;
};

std::string PlacementName(const ::testing::TestParamInfo<Placement>& param) {
  return param.param.name;
}

// PageMode already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TextPlacement : public PageMode, public ::testing::WithParamInterface<Placement> {};

// Ten characters: 120 x 24 dots; y is then moved down by 24 - 3.
TEST_P(TextPlacement, AlignsAgainstTheAxisOfTheDirection) {
  const Placement& p = GetParam();
  UseArea(p.direction);
  EXPECT_EQ(RB_Page_DrawText(h(), p.x, p.y, "ABCDEFGHIJ"), 1);
  EXPECT_EQ(Sent(), Normal(Position(p.sentX, p.sentY) + HexOf("ABCDEFGHIJ")));
}

// Directions 0 and 2 align x against 384 and y against 800: the end is 384 - 120 = 264 and 800 -
// 24 = 776. Directions 1 and 3 swap the axes: the end of x is 800 - 120 = 680, and the centre is
// 340 and (384 - 24) / 2 = 180. A y that is still negative after resolving, such as -7, goes out
// without the 21-dot move. An unknown direction leaves the centre and end codes unresolved, but
// start still becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Directions, TextPlacement,
    ::testing::Values(Placement{"EndDirection0", 0, -3, -3, 264, 776 + 21},
                      Placement{"EndDirection1", 1, -3, 0, 680, 21},
                      Placement{"EndYDirection1", 1, 0, -3, 0, 360 + 21},
                      Placement{"CentreDirection3", 3, -2, -2, 340, 180 + 21},
                      Placement{"CentreDirection2", 2, -2, -2, 132, 388 + 21},
                      Placement{"StartDirection0", 0, -1, -1, 0, 21},
                      Placement{"AbsoluteUnchanged", 0, 7, 9, 7, 30},
                      Placement{"NegativeYIsNotMoved", 0, 5, -7, 5, -7},
                      Placement{"UnknownDirectionKeepsCodes", 4, -2, -3, -2, -3},
                      Placement{"UnknownDirectionStillResolvesStart", 5, -1, -1, 0, 21}),
    PlacementName);

TEST_F(PageMode, TextIsMeasuredToItsLineFeedAndSentWhole) {
  UseArea();
  // Only the part before the line feed sets the width, yet the bytes after it must still be sent.
  EXPECT_EQ(RB_Page_DrawText(h(), -3, 0, "AB\nCDEF"), 1);
  // Two characters wide: 384 - 24.
  EXPECT_EQ(Sent(), Normal(Position(360, 21) + HexOf("AB\nCDEF")));
}

TEST_F(PageMode, TextScaleWidensAndHeightensTheText) {
  UseArea();
  // The scale arguments count from zero: 1 doubles the character width from 12 to 24, and 2
  // triples the height from 24 to 72. x is then (384 - 240) / 2 = 72.
  ASSERT_EQ(RB_Pos_SetTextScale(h(), 1, 2), 1);
  memory_.Clear();
  EXPECT_EQ(RB_Page_DrawText(h(), -2, 0, "ABCDEFGHIJ"), 1);
  // 10 x 24 = 240 wide, 72 high.
  EXPECT_EQ(Sent(), Normal(Position(72, 72 - 3) + HexOf("ABCDEFGHIJ")));
}

TEST_F(PageMode, CjkTextIsMeasuredWithTheMultiByteWidth) {
  UseArea();
  // The literal is split because a hex escape takes every hex digit that follows, and A is one.
  const std::string utf8 =
      "\xE4\xB8\xAD\xE6\x96\x87"
      "A";  // two Han characters and A
  EXPECT_EQ(RB_Page_DrawText(h(), -3, 0, utf8.c_str()), 1);
  EXPECT_EQ(Sent(), Normal(Position(384 - 60, 21) + HexOf(utf8)));
  memory_.Clear();
  EXPECT_EQ(RB_Page_DrawTextInUTF8(h(), -3, 0, u"\u4E2D\u6587A"), 1);
  EXPECT_EQ(Sent(), Normal(Position(384 - 60, 21) + HexOf(utf8)));
  memory_.Clear();
  // The width is 24 + 24 + 12 = 60 in all three calls, although GBK sends 5 bytes and UTF-8 sends
  // 7: it depends on the characters, not on the encoded length.
  EXPECT_EQ(RB_Page_DrawTextInGBK(h(), -3, 0, u"\u4E2D\u6587A"), 1);
  EXPECT_EQ(Sent(), Normal(Position(384 - 60, 21) + "D6 D0 CE C4 41"));
}

TEST_F(PageMode, ByteTextThatIsNotUtf8KeepsTheCallersPosition) {
  UseArea();
  // D6 D0 is a valid GBK character but malformed UTF-8, so the text can't be measured. The codes
  // then go out as plain numbers, -2 as FE FF and -3 as FD FF, and y gets no baseline move.
  EXPECT_EQ(RB_Page_DrawText(h(), -2, -3, "\xD6\xD0"), 1);
  EXPECT_EQ(Sent(), Normal("1B 24 FE FF 1D 24 FD FF D6 D0"));
}

TEST_F(PageMode, WithoutAPageAreaTheCodesResolveToZero) {
  // UseArea is left out on purpose. With no area the centre code gives 0, not a negative half of
  // the text's width.
  EXPECT_EQ(RB_Page_DrawText(h(), -2, -2, "ABCDEFGHIJ"), 1);
  EXPECT_EQ(Sent(), Normal(Position(0, 21) + HexOf("ABCDEFGHIJ")));
  memory_.Clear();
  EXPECT_EQ(RB_Page_DrawRect(h(), -2, -3, 50, 40, 1), 1);
  EXPECT_EQ(Sent(), Normal("1F 28 52 0A 00 00 00 00 00 00 31 00 27 01 01"));
}

TEST_F(PageMode, RectBytes) {
  UseArea();
  EXPECT_EQ(RB_Page_DrawRect(h(), 10, 20, 100, 50, 1), 1);
  // Rectangle coordinates go out high byte first, unlike those of the position commands, and the
  // far corner is inclusive: 10 + 100 - 1 = 0x6D and 20 + 50 - 1 = 0x45.
  EXPECT_EQ(Sent(), Normal("1F 28 52 0A 00 00 0A 00 14 00 6D 00 45 01 01"));
}

TEST_F(PageMode, RectAlignedToTheFarCorner) {
  UseArea();
  EXPECT_EQ(RB_Page_DrawRect(h(), -3, -3, 100, 50, 0), 1);
  // (284, 750) to (383, 799).
  EXPECT_EQ(Sent(), Normal("1F 28 52 0A 00 01 1C 02 EE 01 7F 03 1F 00 01"));
}

TEST_F(PageMode, BoxIsTheRectangleThenItsInsideInTheOtherColour) {
  UseArea();
  EXPECT_EQ(RB_Page_DrawBox(h(), 10, 20, 100, 50, 2, 1), 1);
  // The second rectangle moves each side in by the border of 2 and flips the colour: 0x0A to 0x0C,
  // 0x14 to 0x16, 0x6D to 0x6B and 0x45 to 0x43.
  EXPECT_EQ(Sent(), Normal("1F 28 52 0A 00 00 0A 00 14 00 6D 00 45 01 01 "
                           "1F 28 52 0A 00 00 0C 00 16 00 6B 00 43 00 01"));
  memory_.Clear();
  // The border keeps only its low byte, so 0x103 counts as 3 and the inside runs from 3 to 9 - 3 =
  // 6.
  EXPECT_EQ(RB_Page_DrawBox(h(), 0, 0, 10, 10, 0x103, 0), 1);
  EXPECT_EQ(Sent(), Normal("1F 28 52 0A 00 00 00 00 00 00 09 00 09 00 01 "
                           "1F 28 52 0A 00 00 03 00 03 00 06 00 06 01 01"));
  memory_.Clear();
  // An empty box: the far corner 0 - 1 is taken as 0xFFFF before the border is subtracted.
  EXPECT_EQ(RB_Page_DrawBox(h(), 0, 0, 0, 0, 1, 1), 1);
  EXPECT_EQ(Sent(), Normal("1F 28 52 0A 00 00 00 00 00 FF FF FF FF 01 01 "
                           "1F 28 52 0A 00 00 01 00 01 FF FE FF FE 00 01"));
}

TEST_F(PageMode, BarcodeWithTextBelowIsPlacedAtTheBottomOfItsBars) {
  UseArea();
  EXPECT_EQ(RB_Page_DrawBarcode(h(), -1, 0, 73, "{BABC"), 1);
  // The bars are 60 dots high by default and y moves to their last row, 0 + 60 - 1 = 59; the text
  // below them doesn't add to the move.
  EXPECT_EQ(Sent(), Normal(Position(0, 59) + "1D 6B 49 05 " + HexOf("{BABC")));
}

TEST_F(PageMode, BarcodeIsMeasuredByItsBarRow) {
  UseArea();
  // Type 67 is the software symbology 2 (EAN-13) at unit width 2.
  const int32_t width = 2 * RB_Barcode_GetBarcodeWidth(2, 1, "123456789012");
  // A width of 0 would turn the centring below into the unknown-type case and prove nothing about
  // measuring.
  ASSERT_GT(width, 0);
  // Text above and below (3): 60 + 2 x 24 high; y moves by 60 + 24 - 1.
  ASSERT_EQ(RB_Pos_SetBarcodeReadableTextPosition(h(), 3), 1);
  memory_.Clear();
  EXPECT_EQ(RB_Page_DrawBarcode(h(), -2, -3, 67, "123456789012"), 1);
  // 800 - 108 = 692 is the top of the whole element; past the 24-dot text line and 60 dots of
  // bars, the last bar row is 775.
  const int32_t y = 800 - 108 + 60 + 24 - 1;
  EXPECT_EQ(Sent(),
            Normal(Position((384 - width) / 2, y) + "1D 6B 43 0C " + HexOf("123456789012")));
}

TEST_F(PageMode, UnknownBarcodeTypeMeasuresNoWidth) {
  UseArea();
  // With a measured width of 0, end alignment puts x at the full 384. The command is still sent
  // and the call still succeeds.
  EXPECT_EQ(RB_Page_DrawBarcode(h(), -3, 0, 20, "12"), 1);
  EXPECT_EQ(Sent(), Normal(Position(384, 59) + "1D 6B 14 02 31 32"));
}

TEST_F(PageMode, QrCodeIsMeasuredAtItsVersionAndLevel) {
  UseArea();
  // Version 1 is 21 modules; at unit width 2 a 42-dot square. y is not moved.
  EXPECT_EQ(RB_Page_DrawQRCode(h(), -2, -2, 1, 1, "AB"), 1);
  // x is (384 - 42) / 2 = 171 and y is (800 - 42) / 2 = 379.
  EXPECT_EQ(Sent(), Normal(Position(171, 379) + "1D 6B 61 01 01 02 00 41 42"));
  memory_.Clear();
  // Level 0 has no libqrencode level: the symbol measures 0.
  EXPECT_EQ(RB_Page_DrawQRCode(h(), -3, -3, 1, 0, "AB"), 1);
  EXPECT_EQ(Sent(), Normal(Position(384, 800) + "1D 6B 61 01 00 02 00 41 42"));
}

TEST_F(PageMode, ImageIsPlacedByItsBottomRowInTheGraphicsBuffer) {
  UseArea();
  std::vector<uint8_t> pixels(2 * 100, 0xFF);  // 16 x 100, format 1
  EXPECT_EQ(RB_Page_DrawRasterImageFromPixels(h(), -3, -1, pixels.data(), 200, 16, 100, 2, 1, 0),
            1);
  // The expected raster comes from the library's own builder, so this test covers the placement
  // and the choice of command, not the raster encoding. The y of 99 is the last of 100 rows
  // counted from 0.
  const auto buffer = image::GraphicsBufferCommand(pixels.data(), 2, 100);
  ASSERT_TRUE(buffer.has_value());
  EXPECT_EQ(Sent(), Normal(Position(384 - 16, 99) + ToHex(*buffer)));
}

TEST_F(PageMode, ImageFailuresSendNothing) {
  UseArea();
  const uint8_t pixels[4] = {};
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromPixels(h(), 0, 0, pixels, 4, 0, 2, 2, 1, 0),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromPixels(h(), 0, 0, pixels, 4, 16, 2, 2, 1, 7),
                           RB_ERROR_BAD_ARGUMENT);
  // Three rows of stride 2 need 6 bytes but only 4 are given. This counts as bad data, while a
  // zero width or an unknown seventh mode above counts as a bad argument.
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromPixels(h(), 0, 0, pixels, 4, 16, 3, 2, 1, 0),
                           RB_ERROR_BAD_DATA);
  const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromData(h(), 0, 0, 0, 0, garbage, 8, 0),
                           RB_ERROR_BAD_DATA);
  EXPECT_FAILS_WITH_REASON(
      RB_Page_DrawRasterImageFromFile(h(), 0, 0, 0, 0, "/nonexistent/image.png", 0),
      RB_ERROR_NOT_FOUND);
  // An empty buffer also rules out position commands: the image has to be accepted before its
  // position is sent.
  EXPECT_EQ(Sent(), "");
}

TEST_F(PageMode, NullTextOrDataSendsNothing) {
  UseArea();
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawText(h(), 0, 0, nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawTextInGBK(h(), 0, 0, nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawTextInUTF8(h(), 0, 0, nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawBarcode(h(), 0, 0, 73, nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawQRCode(h(), 0, 0, 1, 1, nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromData(h(), 0, 0, 0, 0, nullptr, 10, 0),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromFile(h(), 0, 0, 0, 0, nullptr, 0),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawRasterImageFromPixels(h(), 0, 0, nullptr, 10, 8, 1, 1, 1, 0),
                           RB_ERROR_BAD_ARGUMENT);
  // The null checks must likewise come before the position commands, or 1B 24 would be left in the
  // buffer.
  EXPECT_EQ(Sent(), "");
}

// Measuring needs only the UTF-16 text, so the position is known and sent before the conversion
// fails. The label-mode call differs: it sends nothing for such text.
TEST_F(PageMode, UnconvertibleTextSendsOnlyThePosition) {
  UseArea();
  // A Hangul syllable has no form in Shift-JIS: the positions went out, the text cannot.
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawTextInShiftJIS(h(), 0, 0, u"\uAC00"),
                           RB_ERROR_CONVERSION_FAILED);
  EXPECT_EQ(Sent(), Normal(Position(0, 21)));
}

TEST(PageModeChain, StopsAtTheFirstFailedCommand) {
  ScriptedPort port;
  port.SetWriteResult(3);  // every position command is 4 bytes
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawText(handle, 0, 0, "AB"), RB_ERROR_WRITE_FAILED);
  // The count runs on across the three calls, so each of them must add exactly one write; going on
  // after the refusal would add more.
  EXPECT_EQ(port.WriteCalls(), 1);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawBarcode(handle, 0, 0, 73, "AB"), RB_ERROR_WRITE_FAILED);
  EXPECT_EQ(port.WriteCalls(), 2);
  // Its first command, the movement unit, is also 4 bytes long, so the 3-byte limit stops the
  // sequence at once.
  EXPECT_FAILS_WITH_REASON(RB_Page_SelectPageModeEx(handle, 0, 0, 0, 0, 384, 800),
                           RB_ERROR_WRITE_FAILED);
  EXPECT_EQ(port.WriteCalls(), 3);
  RB_Port_Close(handle);
}

TEST(PageModeChain, AnImageIgnoresItsPositionCommands) {
  ScriptedPort port;
  int writes = 0;
  port.SetWriteResult(0);  // the two position commands are refused ...
  port.OnWrite([&](const std::vector<uint8_t>&) {
    // The hook counts writes and changes the port's answer during the second one, so the third
    // write, the image, is taken.
    if (++writes == 2) port.SetWriteResult(-2);  // ... the image is accepted
  });
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  const uint8_t pixels[2] = {0xFF, 0x00};
  // The call returns 1 although both positions were refused: for images only the last command
  // decides the result, whereas text stops at the first failure.
  EXPECT_EQ(RB_Page_DrawRasterImageFromPixels(handle, 0, 0, pixels, 2, 8, 2, 1, 1, 0), 1);
  EXPECT_EQ(port.WriteCalls(), 3);
  RB_Port_Close(handle);
}

TEST(PageModeChain, TheElementCommandDecidesTheResult) {
  ScriptedPort port;
  port.SetWriteResult(4);  // the positions pass, the text of five bytes does not
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(RB_Page_DrawText(handle, 0, 0, "ABCDE"), RB_ERROR_WRITE_FAILED);
  EXPECT_EQ(port.WriteCalls(), 3);
  // Four bytes fit the limit exactly, so the same call passes with one character less.
  EXPECT_EQ(RB_Page_DrawText(handle, 0, 0, "ABCD"), 1);
  RB_Port_Close(handle);
}

TEST_F(PageMode, SelectPageModeExSendsItsSequenceAndRestoresTheLayoutDefaults) {
  // Scale and barcode height are moved off their defaults first; otherwise the draws at the end
  // could not show that they were restored.
  ASSERT_EQ(RB_Pos_SetTextScale(h(), 1, 1), 1);
  ASSERT_EQ(RB_Pos_SetBarcodeHeight(h(), 100), 1);
  memory_.Clear();
  EXPECT_EQ(RB_Page_SelectPageModeEx(h(), 180, 180, 0, 0, 384, 800), 1);

  // A second handle collects the same steps from the single setters, in the order the combined
  // call must keep. A change to either the order or a default has to be made here as well.
  MemoryBufferHandle expected;
  ASSERT_EQ(RB_Pos_SetMovementUnit(expected.get(), 180, 180), 1);
  ASSERT_EQ(RB_Page_SelectPageMode(expected.get()), 1);
  ASSERT_EQ(RB_Page_SetPageArea(expected.get(), 0, 0, 384, 800), 1);
  ASSERT_EQ(RB_Page_SetPageDrawDirection(expected.get(), 0), 1);
  ASSERT_EQ(RB_Pos_SetTextLineHeight(expected.get(), 32), 1);
  ASSERT_EQ(RB_Pos_SetAsciiTextCharRightSpacing(expected.get(), 0), 1);
  ASSERT_EQ(RB_Pos_SetKanjiTextCharSpacing(expected.get(), 0, 0), 1);
  ASSERT_EQ(RB_Pos_SetTextScale(expected.get(), 0, 0), 1);
  ASSERT_EQ(RB_Pos_SetBarcodeUnitWidth(expected.get(), 2), 1);
  ASSERT_EQ(RB_Pos_SetBarcodeHeight(expected.get(), 60), 1);
  ASSERT_EQ(RB_Pos_SetBarcodeReadableTextPosition(expected.get(), 2), 1);
  ASSERT_EQ(RB_Pos_SetBarcodeReadableTextFontType(expected.get(), 0), 1);
  EXPECT_EQ(Sent(), expected.Hex());
  // Pins the first six bytes literally, 180 being 0xB4, so that the comparison doesn't rest on the
  // library's own setters alone.
  EXPECT_EQ(Sent().substr(0, 17), "1D 50 B4 B4 1B 4C");

  memory_.Clear();
  ASSERT_EQ(RB_Page_DrawText(h(), -2, 0, "ABCDEFGHIJ"), 1);
  // This is the placement of unscaled text, x 132 and y 21; at the doubled scale it would differ.
  EXPECT_EQ(Sent().substr(0, 23), "1B 24 84 00 1D 24 15 00");
  memory_.Clear();
  ASSERT_EQ(RB_Page_DrawBarcode(h(), 0, 0, 73, "AB"), 1);
  // The x command takes the first 12 characters of the hex, and the y command the next 11. y is
  // 0x3B = 59, from the restored height of 60; a height of 100 would give 99 = 0x63.
  EXPECT_EQ(Sent().substr(12, 11), "1D 24 3B 00");
}

TEST_F(PageMode, FixedCommands) {
  EXPECT_EQ(RB_Page_SelectPageMode(h()), 1);
  EXPECT_EQ(RB_Page_PrintPage(h()), 1);
  EXPECT_EQ(RB_Page_ClearPage(h()), 1);
  EXPECT_EQ(RB_Page_ExitPageMode(h()), 1);
  // The four commands take no arguments and are compared as one run in call order: 1B 4C, 1B 0C,
  // 18 and 1B 53.
  EXPECT_EQ(Sent(), Normal("1B 4C 1B 0C 18 1B 53"));
}

}  // namespace
}  // namespace zorvane::test
