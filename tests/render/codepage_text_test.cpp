// UTF-8 and UTF-16 text printed in the printer's single-byte code pages by the library: what it
// sends, read back by the renderer's own decoder (iconv's tables, not the library's), is the
// text that was given, in the code page that was selected. Text no code page holds is refused
// with the character named, and nothing is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TextDecoder.h"

namespace zvrender::test {
namespace {

// The code points of UTF-8 text, decoded here independently of the library.
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length, and nothing is validated, so the text must be
    // well-formed UTF-8. For C3 A9 the length is 2, the mask 0x7F >> 2 leaves 3 of the lead, and 3
    // << 6 | 0x29 makes U+00E9.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(code);
    i += length;
  }
  return out;
}

std::u16string Utf16(const std::u32string& codes) {
  std::u16string out;
  for (char32_t code : codes) {
    // Code points above U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
    // bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | code >> 10));
      out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

struct WesternCase {
  const char* text;  // UTF-8
  int table;         // n of the 1B 74 n expected first; -1 for none (ASCII)
};

// GoogleTest finds this overload by argument type and shows a failing case as its text instead of
// a dump of the struct's bytes.
void PrintTo(const WesternCase& c, std::ostream* os) {
  *os << c.text;
}

// Each case runs through three tests: the UTF-8 export, the UTF-16 export and the conversion that
// sends nothing, all held to the same expected table.
class CodePageText : public ::testing::TestWithParam<WesternCase> {};

// The stream is [1B 74 n] text; the renderer decodes the text in table n (437 without one).
void ExpectReadsBack(const std::vector<uint8_t>& sent, const WesternCase& c) {
  size_t start = 0;
  int table = -1;
  // Without the three-byte command at the front, table stays -1 and decoding starts at byte 0,
  // which is what an ASCII case expects.
  if (sent.size() >= 3 && sent[0] == 0x1B && sent[1] == 0x74) {
    table = sent[2];
    start = 3;
  }
  EXPECT_EQ(table, c.table);
  TextDecoder decoder;
  std::u32string decoded;
  for (size_t i = start; i < sent.size(); ++i)
    decoded.push_back(decoder.DecodeSingleByte(table < 0 ? 0 : table, sent[i]));
  EXPECT_TRUE(decoded == CodePoints(c.text)) << c.text << " reads back otherwise";
}

TEST_P(CodePageText, Utf8TextReadsBackThroughTheRenderersDecoder) {
  CommandCapture capture;
  ASSERT_EQ(RB_Pos_PrintTextInCodePage(capture.handle(), GetParam().text), 1)
      << RB_Library_GetLastErrorText();
  ExpectReadsBack(capture.Bytes(), GetParam());
}

TEST_P(CodePageText, Utf16TextGoesOutTheSame) {
  CommandCapture capture;
  // The UTF-16 text is made by this file's own helpers, so an error in the library's UTF-8 reading
  // cannot hide in both the input and the output.
  const std::u16string wide = Utf16(CodePoints(GetParam().text));
  ASSERT_EQ(RB_Pos_PrintUTF16TextInCodePage(capture.handle(), wide.c_str()), 1)
      << RB_Library_GetLastErrorText();
  ExpectReadsBack(capture.Bytes(), GetParam());
}

TEST_P(CodePageText, TheConversionAloneGivesTheSameBytes) {
  CommandCapture capture;
  // The bytes really sent are the reference here; the two tests above check that they read back as
  // the text.
  ASSERT_EQ(RB_Pos_PrintTextInCodePage(capture.handle(), GetParam().text), 1);
  const std::vector<uint8_t> sent = capture.Bytes();
  char buffer[256];
  // -2 differs from the -1 that stands for no table, so a call that left the variable untouched
  // would fail the ASCII case too.
  int32_t table = -2;
  const int32_t length =
      RB_Pos_ConvertTextToCodePage(GetParam().text, 0, buffer, sizeof buffer, &table);
  ASSERT_GE(length, 0) << RB_Library_GetLastErrorText();
  EXPECT_EQ(table, GetParam().table);
  // The conversion returns the text bytes without the table command, so those three bytes are
  // skipped in the sent stream when a table was selected.
  const size_t command = table < 0 ? 0 : 3;
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length),
            std::vector<uint8_t>(sent.begin() + static_cast<long>(command), sent.end()));
}

// Some literals are split because a hex escape takes in every hex digit that follows: in "\x91and"
// the letter a would join the escape, so the string ends and a new one begins there. Keep such
// splits when editing a text.
INSTANTIATE_TEST_SUITE_P(
    Western, CodePageText,
    ::testing::Values(WesternCase{"Caf\xc3\xa9 cr\xc3\xa8me 5,00 \xe2\x82\xac", RB_CODEPAGE_PC858},
                      WesternCase{"Total 12.50", -1},
                      WesternCase{"\xc3\x91"
                                  "and\xc3\xba, fa\xc3\xa7"
                                  "ade, \xc2\xa3"
                                  "3",
                                  RB_CODEPAGE_PC437},
                      WesternCase{"Sm\xc3\xb8rrebr\xc3\xb8"
                                  "d, \xc3\x85r\xc3\xb8",
                                  RB_CODEPAGE_PC850},
                      WesternCase{"Gr\xc3\xbc\xc3\x9f"
                                  "e \xe2\x80\x9eSchlo\xc3\x9f\xe2\x80\x9c \xe2\x80\x93 2 "
                                  "\xe2\x82\xac",
                                  RB_CODEPAGE_WPC1252},
                      WesternCase{"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                                  RB_CODEPAGE_PC866},
                      WesternCase{"Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", RB_CODEPAGE_PC852}));

struct RefusalCase {
  const char* text;
  int code;
  const char* named;  // in the failure text
};

// The second case has two characters that each have a code page but share none, so the message
// lists the pages of both. In the third, "bad " fills bytes 0 to 3, which puts the invalid byte at
// 4.
TEST(CodePageRefusal, NamesTheCharacterAndSendsNothing) {
  const RefusalCase cases[] = {
      {"ok \xe2\x9c\x93", RB_ERROR_CONVERSION_FAILED,
       "the text has '\xe2\x9c\x93' (U+2713), which none of the printer's code pages (437, 850, "
       "858, 860, 863, 865, 852, 1252, 866) holds"},
      {"\xe2\x82\xac \xd0\x96", RB_ERROR_CONVERSION_FAILED,
       "'\xe2\x82\xac' (U+20AC) (code page 858, 1252) and '\xd0\x96' (U+0416) (code page 866)"},
      {"bad \xff", RB_ERROR_BAD_ARGUMENT, "the text is not UTF-8 (at byte 4)"},
  };
  for (const RefusalCase& c : cases) {
    CommandCapture capture;
    EXPECT_EQ(RB_Pos_PrintTextInCodePage(capture.handle(), c.text), 0) << c.text;
    // Comparing names instead of numbers lets a mismatch print in words.
    EXPECT_STREQ(RB_Library_GetErrorName(RB_Library_GetLastErrorCode()),
                 RB_Library_GetErrorName(c.code));
    const std::string why = RB_Library_GetLastErrorText();
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
    // The start of the text could be printed in the first case ("ok "), so this also shows that
    // the text is refused as a whole and not sent up to the bad character.
    EXPECT_TRUE(capture.Bytes().empty()) << c.text;
  }
}

TEST(CodePageRefusal, AGivenCodePageMustHoldTheText) {
  CommandCapture capture;
  EXPECT_EQ(RB_Pos_PrintTextInGivenCodePage(capture.handle(), 437, "5 \xe2\x82\xac"), 0);
  EXPECT_STREQ(RB_Library_GetLastErrorText(),
               "the text has '\xe2\x82\xac' (U+20AC), which code page 437 lacks (code page 858, "
               "1252 has it)");
  EXPECT_EQ(RB_Pos_PrintTextInGivenCodePage(capture.handle(), 999, "x"), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_BAD_ARGUMENT);
  // This has to stand before the next print: the capture is shared by all calls of the test, and
  // the accepted call below adds bytes to it.
  EXPECT_TRUE(capture.Bytes().empty());
  // A given page is selected even for ASCII text.
  EXPECT_EQ(RB_Pos_PrintTextInGivenCodePage(capture.handle(), 866, "a"), 1);
  // The command carries the printer's table number, not the code page number: page 866 is selected
  // by n = 0x11, which is 17.
  EXPECT_EQ(capture.Bytes(), (std::vector<uint8_t>{0x1B, 0x74, 0x11, 'a'}));
}

TEST(CodePageRefusal, AnUnpairedSurrogateIsRefused) {
  CommandCapture capture;
  // D800 opens a surrogate pair, but the unit after it is the letter b and not a second half. The
  // closing 0 is needed because the export is given no length.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(RB_Pos_PrintUTF16TextInCodePage(capture.handle(), lone), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_BAD_ARGUMENT);
  EXPECT_TRUE(capture.Bytes().empty());
}

TEST(CodePageNumbers, AreListedInTheOrderTheyAreTried) {
  int32_t numbers[16] = {};
  // The array has more room than the nine numbers expected, so the list is not cut short by the
  // test itself.
  ASSERT_EQ(RB_Pos_GetCodePageNumbers(numbers, 16), 9);
  EXPECT_EQ(std::vector<int32_t>(numbers, numbers + 9),
            (std::vector<int32_t>{437, 850, 858, 860, 863, 865, 852, 1252, 866}));
}

// The UTF-8 forms of the named-encoding exports send what the UTF-16 forms send.
TEST(Utf8EncodingExports, SendWhatTheUtf16FormsSend) {
  using Utf8Export = int (*)(RB_HANDLE, const char*);
  using Utf16Export = int (*)(RB_HANDLE, const char16_t*);
  struct Pair {
    Utf8Export utf8;
    Utf16Export utf16;
    const char* text;
  };
  const Pair pairs[] = {
      {RB_Pos_PrintUTF8TextInGBK, RB_Pos_PrintTextInGBK, "\xe4\xb8\xad\xe6\x96\x87"},
      {RB_Pos_PrintUTF8TextInBIG5, RB_Pos_PrintTextInBIG5, "\xe4\xb8\xad\xe6\x96\x87"},
      {RB_Pos_PrintUTF8TextInEUCKR, RB_Pos_PrintTextInEUCKR, "\xea\xb0\x80 a"},
      {RB_Pos_PrintUTF8TextInShiftJIS, RB_Pos_PrintTextInShiftJIS, "\xe3\x81\x82 b"},
      {RB_Pos_PrintUTF8TextInUTF8, RB_Pos_PrintTextInUTF8, "Caf\xc3\xa9 \xf0\x9f\x98\x80"},
  };
  for (const Pair& pair : pairs) {
    // Two captures keep the outputs apart, so they can be compared byte for byte.
    CommandCapture viaUtf8;
    CommandCapture viaUtf16;
    ASSERT_EQ(pair.utf8(viaUtf8.handle(), pair.text), 1) << RB_Library_GetLastErrorText();
    ASSERT_EQ(pair.utf16(viaUtf16.handle(), Utf16(CodePoints(pair.text)).c_str()), 1);
    // Without this check, two exports that sent nothing would compare equal and pass.
    EXPECT_FALSE(viaUtf8.Bytes().empty());
    EXPECT_EQ(viaUtf8.Bytes(), viaUtf16.Bytes()) << pair.text;
    // C3 opens a two-byte sequence that the end of the string cuts off. This runs after the
    // comparison, so it cannot affect the bytes compared.
    EXPECT_EQ(pair.utf8(viaUtf8.handle(), "bad \xc3"), 0);
    EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_BAD_ARGUMENT);
  }
  CommandCapture capture;
  // U+AC00 is valid UTF-8 but a Korean syllable that Shift JIS does not have, hence a failed
  // conversion and not a bad argument.
  EXPECT_EQ(RB_Pos_PrintUTF8TextInShiftJIS(capture.handle(), "\xea\xb0\x80"), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_CONVERSION_FAILED);
  EXPECT_TRUE(capture.Bytes().empty());
}

}  // namespace
}  // namespace zvrender::test
