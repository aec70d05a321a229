// Streams as other receipt programs write them, drawn as a printer prints them: both barcode
// forms followed by a QR code, function commands the renderer does not know, the code pages
// of the common printer table, upside-down lines, an enlarged first line and PDF417. Symbols
// are read back by ZXingReader; text is compared with the same text drawn from UTF-8, whose
// code points the renderer's own decoder gives for the code page's bytes; an upside-down
// line with the plain line turned by half a turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "CommandTable.h"
#include "RenderTestSupport.h"
#include "TextDecoder.h"

namespace zvrender::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lets a stream be put together from braced bytes and Text pieces in the order the printer gets
// them.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A string literal passed here ends at its first NUL, as the conversion to std::string stops
// there. Streams that need a zero byte add it as braced bytes or build the string with an explicit
// length.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// GS ( k pL pH followed by the payload.
Bytes StoredSymbol(const Bytes& payload) {
  // The length is low byte first and counts the payload only: the payload 31 43 05 is sent as 1D
  // 28 6B 03 00 31 43 05. Two bytes hold at most 65535.
  Bytes out = {0x1D, 0x28, 0x6B, static_cast<std::uint8_t>(payload.size() & 0xFF),
               static_cast<std::uint8_t>(payload.size() >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// No problem when `expected` is empty, else one problem whose text holds `expected`.
void ExpectOneProblemOrNone(const std::vector<RenderProblem>& problems,
                            const std::string& expected) {
  if (expected.empty()) {
    EXPECT_TRUE(problems.empty()) << Describe(problems);
  } else if (problems.size() != 1u) {
    // A count other than one is handled in its own branch, so problems[0] below is read only when
    // it exists. The failure is not fatal, and the caller goes on to check the sheet.
    ADD_FAILURE() << "one problem expected:\n" << Describe(problems);
  } else {
    EXPECT_NE(std::string::npos, problems[0].what.find(expected)) << Describe(problems);
  }
}

// Centred, unit width 3, bars 80 dots: sizes every reader takes.
const Bytes kSymbolSetup = {0x1B, 0x61, 0x01, 0x1D, 0x77, 0x03, 0x1D, 0x68, 0x50};
// GS k a: a QR code of "after" in the native form, then two line feeds.
const Bytes kQrAfter = {0x1D, 0x6B, 0x61, 0x00, 0x02, 0x05, 0x00,
                        'a',  'f',  't',  'e',  'r',  '\n', '\n'};

// One stream with what must come of it: the symbols read from the drawn sheet and, where the
// stream holds something the renderer reports, a piece of that report.
struct SymbolCase {
  const char* name;
  Bytes stream;
  std::vector<std::string> symbols;  // ZXingReader's, sorted
  std::string problem;               // a part of the one problem reported; empty: none
};

void PrintTo(const SymbolCase& c, std::ostream* os) {
  *os << c.name;
}

class OtherStreamsSymbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(OtherStreamsSymbols, ReadBack) {
  const SymbolCase& c = GetParam();
  std::vector<RenderProblem> problems;
  const auto sheets = Render(c.stream, &problems);
  ExpectOneProblemOrNone(problems, c.problem);
  // Must be fatal, because the next line indexes the first sheet.
  ASSERT_EQ(1u, sheets.size());
  // The reader's list comes back sorted, so a case must give its symbols in byte order too:
  // "QRCode:after" stands before "UPC-A:012345678905".
  EXPECT_EQ(c.symbols, ReadSymbolsWithZxing(sheets[0]));
}

// The EAN-13 and UPC-A streams leave out the check digit and the expected text includes it: for
// 400638133393 the weighted sum is 20 + 3 x 23 = 89, so 1 completes it to 90. In the Code 128 case
// the count 0x0A covers "{BNo.{C" (7 bytes) and three code set C bytes, where 0x0C, 0x22 and 0x38
// are the pairs 12, 34 and 56. The trailing QR code shows that parsing resumed at the right byte
// after the first symbol.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherStreamsSymbols,
    ::testing::Values(
        SymbolCase{"Ean13NulTerminatedThenQr",
                   Join({kSymbolSetup,
                         Text("\x1d\x6b\x02"
                              "400638133393"),
                         {0x00, '\n'},
                         kQrAfter}),
                   {"EAN-13:4006381333931", "QRCode:after"},
                   ""},
        SymbolCase{"Code39NulTerminatedThenQr",
                   Join({kSymbolSetup,
                         Text("\x1d\x6b\x04"
                              "ZORVANE-42"),
                         {0x00, '\n'},
                         kQrAfter}),
                   {"Code39:ZORVANE-42", "QRCode:after"},
                   ""},
        SymbolCase{
            "UpcANulTerminatedThenQr",
            Join({kSymbolSetup, {0x1D, 0x6B, 0x00}, Text("01234567890"), {0x00, '\n'}, kQrAfter}),
            {"QRCode:after", "UPC-A:012345678905"},
            ""},
        SymbolCase{"Ean13CountedThenQr",
                   Join({kSymbolSetup,
                         Text("\x1d\x6b\x02\x0c"
                              "400638133393\n"),
                         kQrAfter}),
                   {"EAN-13:4006381333931", "QRCode:after"},
                   ""},
        SymbolCase{"Ean13LengthPrefixedTypeThenQr",
                   Join({kSymbolSetup,
                         Text("\x1d\x6b\x43\x0c"
                              "400638133393\n"),
                         kQrAfter}),
                   {"EAN-13:4006381333931", "QRCode:after"},
                   ""},
        SymbolCase{"Code128CodeSetsThenQr",
                   Join({kSymbolSetup, Text("\x1d\x6b\x49\x0a{BNo.{C\x0c\x22\x38\n"), kQrAfter}),
                   {"Code128:No.123456", "QRCode:after"},
                   ""},
        SymbolCase{"EpsonQrAfterUnknownFunctions",
                   Join({kSymbolSetup,
                         // FS ( A font, a QR function no printer knows, then the QR code.
                         {0x1C, 0x28, 0x41, 0x02, 0x00, 0x30, 0x00},
                         StoredSymbol({0x31, 0x7E, 0x01, 0x02, 0x03}),
                         StoredSymbol({0x31, 0x43, 0x05}),
                         StoredSymbol({0x31, 0x50, 0x30, 'e', 'p', 's', 'o', 'n'}),
                         StoredSymbol({0x31, 0x51, 0x30}),
                         Text("\n")}),
                   {"QRCode:epson"},
                   "QR function 7E is not known"},
        SymbolCase{
            "Pdf417FromItsSettings",
            Join({kSymbolSetup, StoredSymbol({0x30, 0x41, 0x04}), StoredSymbol({0x30, 0x43, 0x02}),
                  StoredSymbol({0x30, 0x44, 0x03}), StoredSymbol({0x30, 0x45, 0x30, 0x32}),
                  StoredSymbol({0x30, 0x50, 0x30, 'T', 'i', 'c', 'k', 'e', 't', ' ', '4', '2', '/',
                                '7'}),
                  StoredSymbol({0x30, 0x51, 0x30}), Text("\n"), kQrAfter}),
            {"PDF417:Ticket 42/7", "QRCode:after"},
            ""},
        SymbolCase{"Pdf417TruncatedAutomaticSize",
                   Join({kSymbolSetup, StoredSymbol({0x30, 0x46, 0x01}),
                         StoredSymbol({0x30, 0x50, 0x30, 'c', 'o', 'm', 'p', 'a', 'c', 't'}),
                         StoredSymbol({0x30, 0x51, 0x30}), Text("\n")}),
                   {"PDF417:compact"},
                   ""},
        SymbolCase{"DataMatrixReportedQrStillDrawn",
                   Join({kSymbolSetup, StoredSymbol({0x36, 0x50, 0x30, 'd', 'm'}),
                         StoredSymbol({0x36, 0x51, 0x30}), Text("\n"), kQrAfter}),
                   {"QRCode:after"},
                   "DataMatrix not drawn"}),
    [](const ::testing::TestParamInfo<SymbolCase>& param) {
      // The name becomes part of the test's name, so it must be unique in its table and hold only
      // letters, digits and underscores.
      return std::string(param.param.name);
    });

TEST(OtherStreams, LibraryPdf417ReadsBackWithItsColumns) {
  CommandCapture capture;
  // Each export is asserted by itself, so a refused call is told apart from a symbol that was sent
  // but drawn wrongly.
  ASSERT_EQ(1, RB_Pos_SetAlignment(capture.handle(), 1));
  ASSERT_EQ(1, RB_Pos_PrintPDF417BarcodeUseEpsonCmd(capture.handle(), 3, 10, 2, 3, 1, 0,
                                                    "PDF417 from the library"));
  ASSERT_EQ(1, RB_Pos_FeedLine(capture.handle(), 2));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  // The first "PDF417" is the format the reader names; the second is the start of the encoded
  // text.
  EXPECT_EQ(std::vector<std::string>{"PDF417:PDF417 from the library"},
            ReadSymbolsWithZxing(sheets[0]));
}

TEST(OtherStreams, LabelPdf417ReadsBack) {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  // The order matters: label mode comes first, then the page is opened, drawn on and printed. The
  // sheet checked below comes from that last call.
  ASSERT_EQ(1, RB_Label_EnableLabelMode(h));
  ASSERT_EQ(1, RB_Label_PageBegin(h, 0, 0, 576, 300, 0));
  ASSERT_EQ(1, RB_Label_DrawPDF417Code(h, 40, 40, 0, 0, 0, 0, 0, "label 417"));
  ASSERT_EQ(1, RB_Label_PagePrint(h, 1));
  std::vector<RenderProblem> problems;
  const auto sheets = Render(capture.Bytes(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(std::vector<std::string>{"PDF417:label 417"}, ReadSymbolsWithZxing(sheets[0]));
}

// Text drawn from a code page's bytes against the same characters drawn from UTF-8.
struct CodePageCase {
  // Used as the test's name; the number after "Page" in it repeats the case's table number.
  const char* name;
  int page;                   // n of 1B 74 n
  std::string bytes;          // in the code page
  std::u32string codePoints;  // what the code page's bytes are
};

void PrintTo(const CodePageCase& c, std::ostream* os) {
  *os << c.name;
}

// Encodes up to three bytes, which covers code points up to U+FFFF and so every character in the
// table below. U+0130 becomes C4 B0: 0x130 >> 6 is 4, and the low six bits are 0x30.
std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

class OtherStreamsCodePages : public ::testing::TestWithParam<CodePageCase> {};

// The bytes are checked twice: first by the decoder alone, then as drawn dots. When only the
// second check fails, the fault lies in selecting the table or drawing, not in the decoder's
// tables.
TEST_P(OtherStreamsCodePages, DrawnAsTheirCharacters) {
  const CodePageCase& c = GetParam();
  TextDecoder decoder;
  std::u32string decoded;
  // Taken as unsigned char because the bytes above 0x7F would be negative where plain char is
  // signed.
  for (unsigned char byte : c.bytes)
    decoded.push_back(decoder.DecodeSingleByte(c.page, byte));
  EXPECT_TRUE(decoded == c.codePoints) << "the decoder reads the bytes otherwise";

  std::vector<RenderProblem> problems;
  const auto drawn = Render(
      Join({{0x1B, 0x74, static_cast<std::uint8_t>(c.page)}, Text(c.bytes + "\n")}), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  // FS & and ESC 9 1: UTF-8 multi-byte text.
  const auto reference =
      Render(Join({{0x1C, 0x26, 0x1B, 0x39, 0x01}, Text(Utf8(c.codePoints) + "\n")}));
  ASSERT_EQ(1u, drawn.size());
  ASSERT_EQ(1u, reference.size());
  // The reference takes the multi-byte path and the case the single-byte path, so equal dots mean
  // that both arrive at the same glyphs in the same places, over the whole sheet.
  EXPECT_EQ(reference[0].dots, drawn[0].dots);
}

// Several cases share bytes on purpose of contrast: C0 E0 are Cyrillic letters in table 46 and
// Baltic ones in table 51, so reading them in a wrong table changes the glyphs.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherStreamsCodePages,
    ::testing::Values(CodePageCase{"Katakana1", 1, "\xb1\xb2\xb3", U"\uFF71\uFF72\uFF73"},
                      CodePageCase{"Turkish857Page13", 13, "\x98\x9e\xa7", U"\u0130\u015E\u011F"},
                      CodePageCase{"Greek737Page14", 14, "\x80\x81\x97", U"\u0391\u0392\u03A9"},
                      CodePageCase{"Iso8859_7Page15", 15, "\xc1\xe1", U"\u0391\u03B1"},
                      CodePageCase{"Hebrew862Page36", 36, "\x80\x81", U"\u05D0\u05D1"},
                      CodePageCase{"Iso8859_2Page39", 39, "\xa3\xb3", U"\u0141\u0142"},
                      CodePageCase{"Iso8859_15Page40", 40, "\xa4", U"\u20AC"},
                      CodePageCase{"Cyrillic1251Page46", 46, "\xc0\xe0", U"\u0410\u0430"},
                      CodePageCase{"Latin1252Page16", 16, "Caf\xe9 \x80", U"Caf\u00E9 \u20AC"},
                      CodePageCase{"Baltic1257Page51", 51, "\xc0\xe0", U"\u0104\u0105"}),
    [](const ::testing::TestParamInfo<CodePageCase>& param) {
      return std::string(param.param.name);
    });

// 0x63 is table number 99. The reference selects no table at all, so this also relies on code page
// 437 being the one a stream starts with.
TEST(OtherStreams, UnknownCodePageIsReportedAndReadAs437) {
  std::vector<RenderProblem> problems;
  const auto drawn = Render(Text("\x1bt\x63\xe1\n"), &problems);
  ASSERT_EQ(1u, problems.size()) << Describe(problems);
  EXPECT_NE(std::string::npos, problems[0].what.find("code page 99")) << Describe(problems);
  const auto reference = Render(Text("\xe1\n"));
  ASSERT_EQ(1u, drawn.size());
  ASSERT_EQ(1u, reference.size());
  EXPECT_EQ(reference[0].dots, drawn[0].dots);
}

// Commands whose parameters hold printable bytes: skipped by their length, nothing of them
// printed as text.
struct SkippedCase {
  // Serves as the test's name and, through PrintTo, as the text shown for a failing case.
  const char* name;
  Bytes before;         // comes before "OK"
  std::string problem;  // a part of the one problem reported; empty: none
};

void PrintTo(const SkippedCase& c, std::ostream* os) {
  *os << c.name;
}

class OtherStreamsSkipped : public ::testing::TestWithParam<SkippedCase> {};

TEST_P(OtherStreamsSkipped, LeaveOnlyTheText) {
  const SkippedCase& c = GetParam();
  std::vector<RenderProblem> problems;
  // "OK" follows the command directly. A length read one byte short would print a leftover
  // parameter before it, and one read too long would swallow the O; either changes the dots.
  const auto drawn = Render(Join({c.before, Text("OK\n")}), &problems);
  ExpectOneProblemOrNone(problems, c.problem);
  const auto reference = Render(Text("OK\n"));
  ASSERT_EQ(1u, drawn.size());
  ASSERT_EQ(1u, reference.size());
  EXPECT_EQ(reference[0].dots, drawn[0].dots);
}

// Parameters such as 'X' and 'Y' would show as text if they were not skipped. The user-defined
// characters have no total length: after the height 3 and the range A to B, each character gives
// its width and then width x 3 bytes, so 02 is followed by six bytes and 01 by three.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherStreamsSkipped,
    ::testing::Values(
        SkippedCase{"FsParenAFont", {0x1C, 0x28, 0x41, 0x02, 0x00, 0x30, 0x00}, ""},
        SkippedCase{"FsParenUnknown", {0x1C, 0x28, 0x45, 0x03, 0x00, 'A', '0', 'B'}, "1C 28 45"},
        SkippedCase{"EscParenBuzzer", {0x1B, 0x28, 0x41, 0x03, 0x00, 0x61, 0x01, 0x05}, ""},
        SkippedCase{"GsParenUnknown", {0x1D, 0x28, 0x7E, 0x02, 0x00, 'X', 'Y'}, "1D 28 7E"},
        SkippedCase{"QrUnknownFunction", StoredSymbol({0x31, 0x7A, 'Z', 'Z'}), "QR function 7A"},
        SkippedCase{"Pdf417UnknownFunction", StoredSymbol({0x30, 0x7A, 'Z'}), "PDF417 function 7A"},
        SkippedCase{
            "UserDefinedCharacters",
            {0x1B, 0x26, 0x03, 'A', 'B', 0x02, 'a', 'b', 'c', 'd', 'e', 'f', 0x01, 'g', 'h', 'i'},
            "user-defined characters"},
        SkippedCase{"FsParenCSingleByte", {0x1C, 0x28, 0x43, 0x02, 0x00, 0x30, 0x01}, ""}),
    [](const ::testing::TestParamInfo<SkippedCase>& param) {
      return std::string(param.param.name);
    });

// C3 A9 is a single character only if the command took effect; read as single bytes it would be
// two glyphs, and the sheet would differ from the reference.
TEST(OtherStreams, FsParenCSelectsUtf8) {
  std::vector<RenderProblem> problems;
  const auto drawn =
      Render(Join({{0x1C, 0x28, 0x43, 0x02, 0x00, 0x30, 0x02}, Text("\xc3\xa9\n")}), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  const auto reference = Render(Text("\x1bt\x10\xe9\n"));  // é in code page 1252
  ASSERT_EQ(1u, drawn.size());
  ASSERT_EQ(1u, reference.size());
  EXPECT_EQ(reference[0].dots, drawn[0].dots);
}

// A rectangle of a sheet turned by half a turn.
std::vector<std::uint8_t> TurnedRegion(const Bitmap& sheet, int x, int y, int width, int height) {
  // The bitmap is made for its dimensions, and its dots are then replaced by the region's, which
  // has the same width x height count. Rotate needs both to agree.
  Bitmap part = MakeBitmap(width, height);
  part.dots = Region(sheet, x, y, width, height);
  return Rotate(part, 2).dots;
}

struct TurnedCase {
  const char* name;
  // Put before the text in both streams, so the two renderings differ only in the upside-down
  // command.
  std::string setup;  // before the text, both upside down and plain
  std::string text;
  int left, top, width, height;  // the line: the print area's columns, the line's rows
};

void PrintTo(const TurnedCase& c, std::ostream* os) {
  *os << c.name;
}

class OtherStreamsUpsideDown : public ::testing::TestWithParam<TurnedCase> {};

// The whole width of the print area is turned, not just the text: a line aligned left when plain
// ends up against the right edge. That is why each case gives the area's rectangle and not the
// text's.
TEST_P(OtherStreamsUpsideDown, TheLineIsTurnedAsAWhole) {
  const TurnedCase& c = GetParam();
  const auto plain = Render(Text(c.setup + c.text + "\n"));
  const auto turned = Render(Text(c.setup + "\x1b{\x01" + c.text + "\n"));
  ASSERT_EQ(1u, plain.size());
  ASSERT_EQ(1u, turned.size());
  // With equal heights, the same rectangle marks the line on both sheets.
  ASSERT_EQ(plain[0].height, turned[0].height);
  EXPECT_EQ(TurnedRegion(plain[0], c.left, c.top, c.width, c.height),
            Region(turned[0], c.left, c.top, c.width, c.height));
  // Nothing outside the line.
  int inLine = 0, total = 0;
  for (auto dot : Region(turned[0], c.left, c.top, c.width, c.height))
    inLine += dot;
  for (auto dot : turned[0].dots)
    total += dot;
  EXPECT_EQ(inLine, total);
  // Two blank sheets would satisfy both comparisons above, so the line must hold some dots.
  EXPECT_GT(inLine, 0);
}

// The strings built with a length are counted by hand: the margin and width setup holds zero
// bytes, which would end a plain literal early. There, 40 00 is 64 and C8 00 is 200, both low byte
// first, and these are the left and width values of the case. Change the length together with the
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherStreamsUpsideDown,
    ::testing::Values(TurnedCase{"Left", "", "Total 5,00", 0, 0, 576, 24},
                      TurnedCase{"Centred", "\x1b\x61\x01", "Merci", 0, 0, 576, 24},
                      TurnedCase{"Right", "\x1b\x61\x02", "Bye", 0, 0, 576, 24},
                      // Taller than the line spacing: 8 dots of room above the line.
                      TurnedCase{"UnderlinedDoubleHeight", std::string("\x1b-\x01\x1d!\x01", 6),
                                 "Ab", 0, 8, 576, 48},
                      // Turned within the print area: 200 dots from dot 64.
                      TurnedCase{"MarginAndWidth", std::string("\x1dL\x40\x00\x1dW\xc8\x00", 8),
                                 "In area", 64, 0, 200, 24}),
    [](const ::testing::TestParamInfo<TurnedCase>& param) {
      return std::string(param.param.name);
    });

TEST(OtherStreams, DoubleSizeFirstLineKeepsItsAccents) {
  // CAFÉ CRÈME in code page 1252, double width and height.
  std::vector<RenderProblem> problems;
  // The literal is split after \x11 because the C of CAF is a hex digit and would become part of
  // the escape.
  const auto sheets = Render(Text("\x1bt\x10\x1d!\x11"
                                  "CAF\xc9 CR\xc8ME\n"),
                             &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  const int room = 32 - 24;  // the line spacing's spare dots
  // Double height makes the glyphs 48 dots tall, and with the 8 spare dots above them the sheet is
  // 56 high.
  EXPECT_EQ(room + 48, sheets[0].height);
  const auto above = Region(sheets[0], 0, 0, 576, room);
  EXPECT_EQ(std::vector<std::uint8_t>(above.size(), 0), above);
  // É is the fourth character and È the eighth, counted from 0 as columns 3 and 7. At double width
  // each cell is 24 dots, so they start at dots 72 and 168.
  for (const auto& [column, letter] : {std::pair<int, char32_t>{3, U'\u00C9'}, {7, U'\u00C8'}}) {
    const Bitmap expected = Enlarge(FontGlyph(letter, 12, 24), 2, 2);
    // The enlarged 12 x 24 glyph fills the 24 x 48 cell exactly, so a cut-off accent at the top of
    // the letter would show as a difference.
    EXPECT_EQ(expected.dots, Region(sheets[0], column * 24, room, 24, 48)) << column;
  }
}

TEST(OtherStreams, PageModeFirstLineIsWhole) {
  // Page mode, double size, text at the page's top: the glyph prints whole.
  const auto sheets = Render(Text("\x1bL\x1d!\x11H\x0c"));
  ASSERT_EQ(1u, sheets.size());
  const Bitmap expected = Enlarge(FontGlyph(U'H', 12, 24), 2, 2);
  EXPECT_EQ(expected.dots, Region(sheets[0], 0, 0, 24, 48));
}

TEST(OtherStreams, EveryCommandIsNamedOnceByItsFamily) {
  const std::vector<const CommandEntry*> entries = AllCommands();
  // Keeps the loop below from passing on an empty or badly shortened table.
  ASSERT_GT(entries.size(), 100u);
  const std::vector<std::pair<std::uint8_t, std::string>> families = {
      {0x1B, "ESC "}, {0x1C, "FS "},  {0x1D, "GS "}, {0x1F, "US "},
      {0x10, "DLE "}, {0x12, "DC2 "}, {0x1A, "SUB "}};
  std::set<std::string> prefixes;
  for (const CommandEntry* entry : entries) {
    const CommandEntry& e = *entry;
    // Built from a pointer range and not as a C string, so a zero byte within a prefix is kept.
    const std::string prefix(e.prefix.bytes, e.prefix.bytes + e.prefix.length);
    // insert reports false in second when the prefix is already in the set, which means two
    // entries claim the same command.
    EXPECT_TRUE(prefixes.insert(prefix).second) << e.name << ": a second entry of its prefix";
    bool named = false;
    for (const auto& family : families)
      named = named || (e.prefix.bytes[0] == family.first &&
                        std::string(e.name).rfind(family.second, 0) == 0);
    EXPECT_TRUE(named) << e.name << " does not start with its family's name";
    // The table finds each entry by its own prefix and a byte that starts no longer one.
    std::vector<std::uint8_t> start(e.prefix.bytes, e.prefix.bytes + e.prefix.length);
    // Looks for a byte after the prefix that does not lead into a longer entry. If one entry were
    // 1D 28 and another 1D 28 6B, the byte 6B would have to be passed over for the shorter one, as
    // it selects the longer. On success the byte stays at the end of start for the lookup below.
    int next = 0;
    for (; next < 256; ++next) {
      start.push_back(static_cast<std::uint8_t>(next));
      const bool longer = std::any_of(entries.begin(), entries.end(), [&](const CommandEntry* o) {
        // Only longer prefixes are compared, so they hold at least as many bytes as start, and
        // equal does not read past their end.
        return o->prefix.length > e.prefix.length &&
               std::equal(start.begin(), start.end(), o->prefix.bytes);
      });
      if (!longer) break;
      start.pop_back();
    }
    // Reaching 256 means that every following byte belongs to a longer entry, so the short one
    // could never be told apart.
    ASSERT_LT(next, 256) << e.name;
    // Starts as true so that a lookup which leaves it unset fails the check below.
    bool needMore = true;
    // Compares addresses: the lookup must return the very entry that AllCommands listed, not one
    // that merely looks like it.
    EXPECT_EQ(&e, FindCommand(start.data(), start.size(), &needMore)) << e.name;
    EXPECT_FALSE(needMore) << e.name;
  }
}

}  // namespace
}  // namespace zvrender::test
