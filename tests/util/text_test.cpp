/*
 * Checks the conversion of UTF-16 names to UTF-8, and copying into fixed-size fields, including
 * null input for both.
 */
#include "util/text.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

struct WideCase {
  std::u16string wide;
  std::string narrow;
};

class WideToNarrowTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideToNarrowTest, ConvertsToUtf8) {
  // Old contents must be replaced, even when the input is empty.
  std::string narrow = "junk";
  ASSERT_TRUE(WideToNarrow(GetParam().wide.c_str(), narrow));
  EXPECT_EQ(narrow, GetParam().narrow);
}

// A lone surrogate becomes U+FFFD and the "a" after it survives. That literal is split because
// "\xBDa" would take the "a" as another hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToNarrowTest,
    ::testing::Values(WideCase{u"", ""}, WideCase{u"COM3", "COM3"}, WideCase{u"\u00E9", "\xC3\xA9"},
                      WideCase{u"\u4E2D", "\xE4\xB8\xAD"},
                      WideCase{u"\U0001F5A8", "\xF0\x9F\x96\xA8"},  // surrogate pair
                      WideCase{std::u16string(1, char16_t(0xD800)) + u"a",
                               "\xEF\xBF\xBD"
                               "a"}));

TEST(WideToNarrowTest, NullNameGivesNoName) {
  std::string narrow;
  EXPECT_FALSE(WideToNarrow(nullptr, narrow));
}

TEST(CopyBoundedTest, TruncatesAndTerminates) {
  char field[5];
  // Five bytes hold four characters and the zero.
  CopyBounded(field, "abcdefgh");
  EXPECT_STREQ(field, "abcd");
  CopyBounded(field, nullptr);
  EXPECT_STREQ(field, "");
}

}  // namespace
}  // namespace zorvane
