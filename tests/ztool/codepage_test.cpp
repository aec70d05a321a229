// zorvane print converts UTF-8 text to one of the printer's code pages by default: the first
// table that holds every character is selected (1B 74 n) and the text goes out in it. Every
// character must come back from the preview renderer's tables, and the drawn receipt must look
// like the same text sent in the printer's UTF-8 mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReceiptRenderer.h"
#include "TextDecoder.h"
#include "TextInput.h"
#include "ToolProcess.h"
#include "support/Hex.h"

namespace zorvane::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string codes;
  size_t offset = 0;
  EXPECT_TRUE(zvtool::Utf8ToCodePoints(utf8, codes, offset)) << utf8;
  return codes;
}

struct WesternCase {
  std::string text;
  int table;  // the code-page command's n the tool must choose; -1: no selection (ASCII)
};

class CodePageTest : public ::testing::TestWithParam<WesternCase> {};

TEST_P(CodePageTest, EveryCharacterComesBackFromThePreviewsTable) {
  const WesternCase& c = GetParam();
  const ToolResult result = RunTool({"print", "--port", "-", "--text", c.text});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string out = result.out;
  int table = 0;  // the printer's table until one is selected
  if (c.table < 0) {
    ASSERT_NE(out.substr(0, 2), "\x1b\x74") << "ASCII needs no code page";
  } else {
    ASSERT_GE(out.size(), 3u);
    ASSERT_EQ(ToHex(Bytes(out.substr(0, 2))), "1B 74") << ToHex(Bytes(out));
    table = static_cast<unsigned char>(out[2]);
    EXPECT_EQ(table, c.table) << c.text;
    out = out.substr(3);
  }
  zvrender::TextDecoder decoder;
  std::u32string decoded;
  for (const char byte : out)
    decoded.push_back(decoder.DecodeSingleByte(table, static_cast<uint8_t>(byte)));
  EXPECT_TRUE(decoded == CodePoints(c.text + "\n")) << c.text << ": " << ToHex(Bytes(out));
}

TEST_P(CodePageTest, PreviewDrawsTheSameGlyphsAsUtf8Text) {
  const WesternCase& c = GetParam();
  const ToolResult result = RunTool({"print", "--port", "-", "--text", c.text, "--cut"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The reference: the printer's UTF-8 mode (1C 26, 1B 39 01) with the text as it is.
  const std::string reference = "\x1c\x26\x1b\x39\x01" + c.text + "\n\x1b\x64\x03\x1b\x69";
  zvrender::RenderOptions options;
  const auto drawn = zvrender::RenderStream(reinterpret_cast<const uint8_t*>(result.out.data()),
                                            result.out.size(), options);
  const auto expected = zvrender::RenderStream(reinterpret_cast<const uint8_t*>(reference.data()),
                                               reference.size(), options);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(drawn[0].width, expected[0].width);
  EXPECT_EQ(drawn[0].height, expected[0].height);
  EXPECT_TRUE(drawn[0].dots == expected[0].dots) << c.text << " is drawn otherwise";
}

INSTANTIATE_TEST_SUITE_P(
    Western, CodePageTest,
    ::testing::Values(
        WesternCase{"Caf\xc3\xa9 cr\xc3\xa8me, Gr\xc3\xbc\xc3\x9f"
                    "e, 5\xe2\x82\xac",
                    19},
        WesternCase{"Total 12.50", -1},
        WesternCase{"\xc3\x91"
                    "and\xc3\xba, fa\xc3\xa7"
                    "ade, na\xc3\xaf"
                    "ve, \xc2\xa3"
                    "3",
                    0},
        WesternCase{"Sm\xc3\xb8rrebr\xc3\xb8"
                    "d, \xc3\x98resund, \xc3\x85r\xc3\xb8",
                    2},
        WesternCase{"\xc3\x80 la carte: \xc3\x8e"
                    "le-de-France \xc2\xbd",
                    2},
        WesternCase{"Gr\xc3\xbc\xc3\x9f"
                    "e \xe2\x80\x9eSchlo\xc3\x9f\xe2\x80\x9c \xe2\x80\x93 2 \xe2\x82\xac",
                    16},
        WesternCase{"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80",
                    17}));

struct RefusalCase {
  std::vector<std::string> options;
  int status;
  std::string message;
};

TEST(CodePageRefusalTest, CharactersNoTableHoldsAreNamed) {
  const std::vector<RefusalCase> cases = {
      {{"--text", "ok \xe2\x9c\x93"}, 1, "it has '\xe2\x9c\x93' (U+2713), which none of the"},
      {{"--text", "\xe2\x82\xac \xd0\x96"},
       1,
       "no one code page holds together; give them as separate --text blocks"},
      {{"--codepage", "437", "--text", "5 \xe2\x82\xac"},
       1,
       "has '\xe2\x82\xac' (U+20AC), which code page 437 lacks (code page 858, 1252 has it)"},
      {{"--codepage", "999", "--text", "x"}, 2, "--codepage: '999' is not auto or one of 437"},
      {{"--codepage", "437", "--encoding", "gbk", "--text", "x"}, 2, "not both"},
      {{"--text", "bad \xff"}, 1, "is not UTF-8 (at byte 4)"},
      {{"--text", "bad \xff"}, 1, "try: give the text in UTF-8; --file FILE sends a file's bytes"},
      {{"--text", "ok \xe2\x9c\x93"}, 1, "try: leave the character out, or --encoding utf-8"},
  };
  for (const RefusalCase& c : cases) {
    std::vector<std::string> arguments = {"print", "--port", "-"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolResult result = RunTool(arguments);
    EXPECT_EQ(result.status, c.status) << c.message << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << "nothing is sent: " << c.message;
  }
}

TEST(CodePageForcedTest, CodePageOptionChoosesTheTableAndConvertsFilesToo) {
  struct Case {
    std::vector<std::string> options;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {{"--codepage", "1252", "--text", "\xc3\xa9"}, "1B 74 10 E9 0A"},
      {{"--codepage", "850", "--text", "\xc3\xa9"}, "1B 74 02 82 0A"},
      // ASCII under a forced table still selects it.
      {{"--codepage", "866", "--text", "a"}, "1B 74 11 61 0A"},
      // Two blocks in one table: selected once.
      {{"--text", "\xc3\xa9", "--text", "\xc3\xa8"}, "1B 74 00 82 0A 8A 0A"},
      // Blocks that need other tables switch between them.
      {{"--text", "\xe2\x82\xac", "--text", "\xd0\x96"}, "1B 74 13 D5 0A 1B 74 11 86 0A"},
      // --file is sent as it is unless --codepage is given.
      {{"--file", "-"}, "C3 A9"},
      {{"--codepage", "auto", "--file", "-"}, "1B 74 00 82"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"print", "--port", "-"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolResult result = RunTool(arguments, "\xc3\xa9");
    ASSERT_EQ(result.status, 0) << c.hex << ": " << result.err;
    EXPECT_EQ(ToHex(Bytes(result.out)), c.hex);
  }
}

}  // namespace
}  // namespace zorvane::test
