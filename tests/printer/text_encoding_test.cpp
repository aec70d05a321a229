// UTF-16 text converted to the printers' encodings: the shared conversion routine and the five
// RB_Pos_PrintTextIn* exports.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "printer/CommandTable.h"
#include "printer/text/TextEncoding.h"
#include "support/DebugCapture.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

// The debug line of a refused conversion, alike on every platform (the Windows build converts
// as iconv does): iconv's error number, as the platform's C runtime numbers it.
std::string FailureMessage(const std::string& target, int error) {
  // Compared as a whole string, including the line ending. With the `EILSEQ` of Linux, 84, the
  // line for GBK ends in ". errno 84" and the line break; passing the macro instead of a number
  // keeps the rows valid on Windows.
  return "iconv failed to convert str from UTF-16LE to " + target + ". errno " +
         std::to_string(error) + "\r\n";
}

// One text, one target encoding and the single outcome expected: bytes, or a refusal with its
// debug line.
struct ConversionCase {
  std::string name;
  // Handed to the conversion as it stands and repeated in the debug line, so its spelling matters
  // in both places.
  std::string target;
  // Passed as a zero-terminated pointer, so a zero unit inside it would end the text early.
  std::u16string text;
  // An empty string differs from no value: it means a successful conversion to zero bytes.
  std::optional<std::string> hex;  // nothing: the whole text is rejected
  // Left empty in rows that convert, where it is not read.
  std::string message;             // the debug line a rejection writes
};

void PrintTo(const ConversionCase& conversion, std::ostream* os) {
  *os << conversion.name;
}

// The plain `TEST`s further down use the same suite name but not this fixture. They don't clash,
// because the parameterized tests are registered under the "Encodings/" prefix.
class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ConvertsTheWholeTextOrNothing) {
  // Has to exist before the conversion runs, or the debug line would be missed.
  DebugCapture debug;
  const auto converted = text::ConvertFromUtf16(GetParam().text.c_str(), GetParam().target.c_str());
  if (GetParam().hex) {
    // An assertion that stops the test, since the next check dereferences the result.
    ASSERT_TRUE(converted.has_value());
    // The expected hex goes through `FromHex` and `ToHex` too, so spacing in the table cannot
    // cause a mismatch.
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(converted->data()), converted->size()),
              ToHex(FromHex(*GetParam().hex)));
    EXPECT_TRUE(debug.Lines().empty());
  } else {
    EXPECT_FALSE(converted.has_value());
    // Comparing the whole list also proves that a refusal writes exactly one line, not one per
    // character.
    EXPECT_EQ(debug.Lines(), std::vector<std::string>{GetParam().message});
  }
}

const std::u16string kHangul = u"\uD55C";            // no form in GBK, BIG5, SHIFT-JIS
const std::u16string kPrinterEmoji = u"\U0001F5A8";  // outside every double-byte set
// Built from a number because a string literal cannot name a lone surrogate. The high half is
// followed by a letter instead of a low half, which makes the sequence invalid: `EILSEQ`.
const std::u16string kUnpairedSurrogate = std::u16string(1, char16_t(0xD800)) + u"a";
// Here the text ends where the low half should come. The sequence is incomplete rather than
// invalid, so the error is `EINVAL`.
const std::u16string kTrailingHighSurrogate = u"a" + std::u16string(1, char16_t(0xD83D));
const std::u16string kHighSurrogate(1, char16_t(0xD83D));
// A low half with no high half before it is invalid wherever it stands, so it gives `EILSEQ`.
const std::u16string kLoneLowSurrogate(1, char16_t(0xDC00));
const std::u16string kTagLatinA = u"\U000E0041";  // a tag character: iconv drops it

// A single bad character rejects the whole text, even after good ones: the A before the Hangul in
// GBK is not returned. The first problem decides the error. Hangul plus a cut-off surrogate gives
// `EILSEQ` in SHIFT-JIS, which already fails on the Hangul, but `EINVAL` in EUC-KR, which converts
// the Hangul and fails at the end. Yen sign and backslash both become 5C in SHIFT-JIS, so that
// conversion cannot be reversed. Tag characters vanish in SHIFT-JIS without an error but keep
// their four bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ConversionTest,
    ::testing::Values(
        ConversionCase{"GBK", "GBK", u"A\u4E2D", "41 D6 D0", ""},
        ConversionCase{"GBKEmpty", "GBK", u"", "", ""},
        ConversionCase{"GBKRejectsHangul", "GBK", u"A" + kHangul, std::nullopt,
                       FailureMessage("GBK", EILSEQ)},
        ConversionCase{"BIG5", "BIG5", u"\u4E2D\u6587", "A4 A4 A4 E5", ""},
        ConversionCase{"BIG5Empty", "BIG5", u"", "", ""},
        ConversionCase{"BIG5RejectsHiragana", "BIG5", u"\u3042", std::nullopt,
                       FailureMessage("BIG5", EILSEQ)},
        ConversionCase{"EUCKR", "EUC-KR", u"1" + kHangul, "31 C7 D1", ""},
        ConversionCase{"EUCKREmpty", "EUC-KR", u"", "", ""},
        ConversionCase{"EUCKRRejectsEmoji", "EUC-KR", kPrinterEmoji, std::nullopt,
                       FailureMessage("EUC-KR", EILSEQ)},
        ConversionCase{"ShiftJIS", "SHIFT-JIS", u"\u3042\u4E2D", "82 A0 92 86", ""},
        ConversionCase{"ShiftJISEmpty", "SHIFT-JIS", u"", "", ""},
        ConversionCase{"ShiftJISRejectsHangul", "SHIFT-JIS", kHangul + u"x", std::nullopt,
                       FailureMessage("SHIFT-JIS", EILSEQ)},
        ConversionCase{"UTF8", "UTF-8", u"\u4E2D", "E4 B8 AD", ""},
        ConversionCase{"UTF8SurrogatePair", "UTF-8", kPrinterEmoji, "F0 9F 96 A8", ""},
        ConversionCase{"UTF8Empty", "UTF-8", u"", "", ""},
        ConversionCase{"UTF8RejectsUnpairedSurrogate", "UTF-8", kUnpairedSurrogate, std::nullopt,
                       FailureMessage("UTF-8", EILSEQ)},
        ConversionCase{"UTF8RejectsTrailingHighSurrogate", "UTF-8", kTrailingHighSurrogate,
                       std::nullopt, FailureMessage("UTF-8", EINVAL)},
        // Characters that the system code pages of Windows (932, 936, 949, 950) map otherwise.
        ConversionCase{"ShiftJISYenSign", "SHIFT-JIS", u"\u00A51,200", "5C 31 2C 32 30 30", ""},
        ConversionCase{"ShiftJISBackslashAndYenShareAByte", "SHIFT-JIS", u"\\\u00A5", "5C 5C", ""},
        ConversionCase{"ShiftJISOverline", "SHIFT-JIS", u"\u203E", "7E", ""},
        ConversionCase{"ShiftJISCentSign", "SHIFT-JIS", u"\u00A2", "81 91", ""},
        ConversionCase{"ShiftJISWaveDash", "SHIFT-JIS", u"\u301C", "81 60", ""},
        ConversionCase{"ShiftJISRejectsFullwidthTilde", "SHIFT-JIS", u"\uFF5E", std::nullopt,
                       FailureMessage("SHIFT-JIS", EILSEQ)},
        ConversionCase{"ShiftJISRejectsNumeroSign", "SHIFT-JIS", u"\u2116", std::nullopt,
                       FailureMessage("SHIFT-JIS", EILSEQ)},
        ConversionCase{"GBKFullwidthTilde", "GBK", u"\uFF5E", "A1 AB", ""},
        ConversionCase{"GBKRejectsYenSign", "GBK", u"\u00A5", std::nullopt,
                       FailureMessage("GBK", EILSEQ)},
        ConversionCase{"GBKRejectsPrivateUse", "GBK", u"\uE000", std::nullopt,
                       FailureMessage("GBK", EILSEQ)},
        ConversionCase{"BIG5BoxDrawing", "BIG5", u"\u2550", "A2 A4", ""},
        ConversionCase{"BIG5FullwidthTilde", "BIG5", u"\uFF5E", "A1 E3", ""},
        ConversionCase{"EUCKRFullwidthTilde", "EUC-KR", u"\uFF5E", "A2 A6", ""},
        ConversionCase{"EUCKRRejectsUhcOnlySyllable", "EUC-KR", u"\uAC02", std::nullopt,
                       FailureMessage("EUC-KR", EILSEQ)},
        // Supplementary characters and broken UTF-16 in the double-byte encodings.
        ConversionCase{"GBKRejectsSupplementaryIdeograph", "GBK", u"\U00020000", std::nullopt,
                       FailureMessage("GBK", EILSEQ)},
        ConversionCase{"ShiftJISDropsTagCharacters", "SHIFT-JIS", u"a" + kTagLatinA + u"b", "61 62",
                       ""},
        ConversionCase{"UTF8KeepsTagCharacters", "UTF-8", kTagLatinA, "F3 A0 81 81", ""},
        ConversionCase{"BIG5RejectsLoneLowSurrogate", "BIG5", u"\u4E2D" + kLoneLowSurrogate,
                       std::nullopt, FailureMessage("BIG5", EILSEQ)},
        ConversionCase{"EUCKRRejectsTrailingHighSurrogate", "EUC-KR", kHangul + kHighSurrogate,
                       std::nullopt, FailureMessage("EUC-KR", EINVAL)},
        ConversionCase{"ShiftJISStopsAtTheFirstCharacterWithoutAForm", "SHIFT-JIS",
                       kHangul + kHighSurrogate, std::nullopt,
                       FailureMessage("SHIFT-JIS", EILSEQ)}),
    [](const ::testing::TestParamInfo<ConversionCase>& tested) { return tested.param.name; });

// An encoding that cannot be opened is told apart from a refused text by its silence: the result
// is empty in both cases, but only the refusal writes a debug line.
TEST(ConversionTest, AnUnknownEncodingGivesNothingAndNoMessage) {
  DebugCapture debug;
  EXPECT_FALSE(text::ConvertFromUtf16(u"abc", "NO-SUCH-ENCODING").has_value());
  EXPECT_TRUE(debug.Lines().empty());
}

// Null gives no value, whereas an empty text gives an empty string.
TEST(ConversionTest, NullTextGivesNothing) {
  EXPECT_FALSE(text::ConvertFromUtf16(nullptr, text::kUTF8).has_value());
}

// Three bytes per code unit in UTF-8, four per surrogate pair: the output must not run short.
TEST(ConversionTest, LongTextsConvertCompletely) {
  // 2500 units, or 5000 bytes of UTF-16, grow to 6500 bytes of UTF-8, so an output buffer the size
  // of the input would be too small.
  const std::u16string wide = std::u16string(2000, u'\u4E2D') + std::u16string(500, u'a');
  const auto converted = text::ConvertFromUtf16(wide.c_str(), text::kUTF8);
  ASSERT_TRUE(converted.has_value());
  EXPECT_EQ(converted->size(), 2000u * 3 + 500u);
  std::u16string pairs;
  // 1000 pairs are 2000 units and give 4000 bytes. This covers many surrogate pairs in a row,
  // where two units produce one character.
  for (int i = 0; i < 1000; ++i)
    pairs += kPrinterEmoji;
  const auto emoji = text::ConvertFromUtf16(pairs.c_str(), text::kUTF8);
  ASSERT_TRUE(emoji.has_value());
  EXPECT_EQ(emoji->size(), 4000u);
}

// Uses a text that is known to be refused, because only a refusal has something to report.
TEST(ConversionTest, FailuresStayOffStandardOutput) {
  ::testing::internal::CaptureStdout();
  // Must not be an `ASSERT`: leaving the test here would skip the call below that ends the
  // capture.
  EXPECT_FALSE(text::ConvertFromUtf16(kHangul.c_str(), text::kShiftJIS).has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The exports send the converted text and nothing else, with no command before or after it. ASCII
// passes through unchanged, so the line feed in the mixed row arrives as 0A.
INSTANTIATE_TEST_SUITE_P(
    Text, CommandTableTest,
    ::testing::Values(
        CommandCase{"PrintTextInGBK",
                    [](RB_HANDLE h) { return RB_Pos_PrintTextInGBK(h, u"\u4E2D"); }, "D6 D0"},
        CommandCase{"PrintTextInGBKMixed",
                    [](RB_HANDLE h) { return RB_Pos_PrintTextInGBK(h, u"\u5408\u8BA1: 9\n"); },
                    "BA CF BC C6 3A 20 39 0A"},
        CommandCase{"PrintTextInBIG5",
                    [](RB_HANDLE h) { return RB_Pos_PrintTextInBIG5(h, u"\u4E2D\u6587"); },
                    "A4 A4 A4 E5"},
        CommandCase{"PrintTextInEUCKR",
                    [](RB_HANDLE h) { return RB_Pos_PrintTextInEUCKR(h, u"\uD55C\uAE00"); },
                    "C7 D1 B1 DB"},
        CommandCase{"PrintTextInShiftJIS",
                    [](RB_HANDLE h) { return RB_Pos_PrintTextInShiftJIS(h, u"\u3042"); }, "82 A0"},
        CommandCase{"PrintTextInUTF8",
                    [](RB_HANDLE h) { return RB_Pos_PrintTextInUTF8(h, u"\u4E2D"); }, "E4 B8 AD"}),
    CommandCaseName);

// Covers the path from a refused conversion to the caller: the error reason, the debug line and an
// untouched buffer.
TEST(PrintTextInEncodingTest, ARejectedTextSendsNothingAndIsReported) {
  DebugCapture debug;
  MemoryBufferHandle memory;
  // The text starts with characters that do convert, so sending the good part first would leave
  // bytes in the buffer.
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInShiftJIS(memory.get(), (u"ok " + kHangul).c_str()),
                           RB_ERROR_CONVERSION_FAILED);
  EXPECT_EQ(memory.Hex(), "");
  EXPECT_EQ(debug.Lines(), std::vector<std::string>{FailureMessage("SHIFT-JIS", EILSEQ)});
}

// The conversion routine returns nothing for null as well, yet the reason here is a bad argument
// and not a failed conversion, so the exports must tell the two apart.
TEST(PrintTextInEncodingTest, NullTextSendsNothing) {
  MemoryBufferHandle memory;
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInGBK(memory.get(), nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInBIG5(memory.get(), nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInEUCKR(memory.get(), nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInShiftJIS(memory.get(), nullptr),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInUTF8(memory.get(), nullptr), RB_ERROR_BAD_ARGUMENT);
  // The five calls share one buffer, so this single check covers them all.
  EXPECT_EQ(memory.Hex(), "");
}

// Empty text counts as success and still reaches the port. A memory buffer would look the same
// with or without a write of zero bytes, so this test uses a port that counts the calls.
TEST(PrintTextInEncodingTest, EmptyTextMakesAZeroByteWrite) {
  // Declared before the handle is opened and still alive when `RB_Port_Close` runs at the end of
  // the test.
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(RB_Pos_PrintTextInUTF8(handle, u""), 1);
  EXPECT_EQ(RB_Pos_PrintTextInGBK(handle, u""), 1);
  // One write for each of the two calls, although neither carries a byte.
  EXPECT_EQ(port.WriteCalls(), 2);
  EXPECT_TRUE(port.Written().empty());
  RB_Port_Close(handle);
}

// The handle is checked before the text is converted. The Hangul text would be refused in
// SHIFT-JIS and leave a debug line, so an empty log shows that the conversion never ran.
TEST(PrintTextInEncodingTest, AClosedHandleConvertsNothing) {
  DebugCapture debug;
  RB_HANDLE handle = RB_Port_OpenMemoryBuffer(64);
  ASSERT_NE(handle, nullptr);
  RB_Port_Close(handle);
  // Both the handle and the text are bad here; the reason reported has to be the handle.
  EXPECT_FAILS_WITH_REASON(RB_Pos_PrintTextInShiftJIS(handle, kHangul.c_str()),
                           RB_ERROR_BAD_HANDLE);
  EXPECT_TRUE(debug.Lines().empty());
}

}  // namespace
}  // namespace zorvane::test
