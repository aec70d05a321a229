// The layout rule on its own: clamping to the unrotated area, the swapped axes of directions
// 1 and 3, and division that truncates toward zero when the element overhangs.
#include <gtest/gtest.h>

#include "printer/page/PageLayout.h"

namespace zorvane::page {
namespace {

TEST(PageLayout, ClampUsesTheUnrotatedAreaEvenWhenTheAxesSwap) {
  // Direction 1 aligns x against the height (301); the clamp still uses the width (384), so
  // a 500-dot element counts as 384 and overhangs: (301 - 384) / 2 = -41 (toward zero).
  const PageArea area{384, 301, 1};
  const Point at = ResolvePosition(area, kAlignCentre, kAlignEnd, 500, 10);
  EXPECT_EQ(at.x, -41);
  EXPECT_EQ(at.y, 384 - 10);
}

TEST(PageLayout, EndAlignmentMayGoNegativeWhenTheElementOverhangs) {
  const PageArea area{100, 50, 3};
  const Point at = ResolvePosition(area, kAlignEnd, kAlignCentre, 80, 20);
  EXPECT_EQ(at.x, 50 - 80);
  EXPECT_EQ(at.y, (100 - 20) / 2);
}

TEST(PageLayout, TextWidthStopsAtTheFirstControlCharacterAndCountsSurrogatesAsWide) {
  KTPosLayoutSettings settings;
  EXPECT_EQ(MeasureUtf16(settings, u"AB\tCD").width, 24);
  EXPECT_EQ(MeasureUtf16(settings, u"\u00FF\u0100").width, 12 + 24);
  EXPECT_EQ(MeasureUtf16(settings, u"\U0001F600").width, 48);
  EXPECT_EQ(MeasureUtf16(settings, u"").height, 24);
  settings.kanjiCharHeight = 30;
  EXPECT_EQ(MeasureUtf16(settings, u"A").height, 30);
}

TEST(PageLayout, Utf8DecodingRejectsMalformedInput) {
  EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9"), std::u16string(u"A\u00E9"));
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
  EXPECT_FALSE(Utf8ToUtf16("\xC3").has_value());              // truncated
  EXPECT_FALSE(Utf8ToUtf16("\xC0\x80").has_value());          // overlong
  EXPECT_FALSE(Utf8ToUtf16("\xED\xA0\x80").has_value());      // a surrogate
  EXPECT_FALSE(Utf8ToUtf16("\xF4\x90\x80\x80").has_value());  // beyond U+10FFFF
}

TEST(PageLayout, ExtremeValuesDoNotOverflow) {
  KTPosLayoutSettings settings;
  settings.textWidthScale = INT32_MAX;
  settings.textBaselineOffset = INT32_MIN;
  const TextSize size = MeasureUtf16(settings, u"AAAA");
  EXPECT_EQ(size.width, INT32_MAX);
  EXPECT_EQ(TextBaselineY(settings, INT32_MAX, 24), INT32_MAX);
  EXPECT_EQ(ImageBaselineY(INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(MeasureQr(settings, "AB", 1, INT32_MIN), 0);
  const PageArea area{INT32_MIN, INT32_MAX, 0};
  const Point at = ResolvePosition(area, kAlignEnd, kAlignEnd, INT32_MAX, INT32_MIN);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, INT32_MAX);  // kept within 32 bits, not wrapped
}

}  // namespace
}  // namespace zorvane::page
