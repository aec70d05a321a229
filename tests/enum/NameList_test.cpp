// The name-list format and its fit rules, narrow and UTF-16, and the UTF-16 list that every
// enumerator derives from its narrow one.
#include "io/enum/NameList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/enum/KTEnumerator.h"

namespace zorvane {
namespace {

// Fills buffers with a marker, lets a list writer put names into them, and compares the bytes
// written, the count and the size reported as needed. The marker shows where writing stopped, so a
// stray zero after the list is noticed. The same approach covers the narrow writer, the UTF-16 one
// and the wide list that the enumerator base class builds from a narrow one. In both writers a
// name is taken only if it and two terminators fit in what is left.
constexpr char kUntouched = '#';

struct NarrowCase {
  const char* label;
  std::vector<std::string> names;
  int32_t size;  // -1: no buffer, size 0
  int32_t count;
  int32_t needed;
  // Holds the zeros between names, so the literals need the s suffix; a plain C string would end
  // at the first zero.
  std::string bytes;  // expected start of the buffer; the rest stays untouched
};

class NarrowNameListTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowNameListTest, WritesWhatFitsAndCountsWhatIsNeeded) {
  const NarrowCase& c = GetParam();
  std::vector<char> buffer(64, kUntouched);
  NameListWriter writer(c.size < 0 ? nullptr : buffer.data(), c.size < 0 ? 0 : c.size);
  for (const std::string& name : c.names)
    writer.Add(name);
  // Starts at -1 so that a size that was never stored can't pass for a real one.
  int32_t needed = -1;
  EXPECT_EQ(writer.Finish(&needed), c.count);
  EXPECT_EQ(needed, c.needed);
  EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
  // Where no name fits, bytes is empty and this loop covers the whole buffer: not even a
  // terminator may be written.
  for (size_t i = c.bytes.size(); i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kUntouched) << i;
}

using namespace std::string_literals;

// Each name counts as its length plus 2, so COM1 and COM3 need 12 bytes although the finished list
// takes 11. With 10 bytes, COM1 uses 5 and the 5 left are short of the 6 that COM3 needs. With 8
// bytes, S1 uses 3 and S2 still fits in the remaining 5, though a longer name between them was
// skipped; skipped names still count towards the 36 needed.
INSTANTIATE_TEST_SUITE_P(
    Rules, NarrowNameListTest,
    ::testing::Values(NarrowCase{"NoBufferOnlyCounts", {"COM1", "COM3"}, -1, 0, 12, ""},
                      NarrowCase{"ExactSize", {"COM1", "COM3"}, 12, 2, 12, "COM1\0COM3\0\0"s},
                      NarrowCase{"SixBytesHoldOne", {"COM1", "COM3"}, 6, 1, 12, "COM1\0\0"s},
                      NarrowCase{"TenBytesHoldOne", {"COM1", "COM3"}, 10, 1, 12, "COM1\0\0"s},
                      NarrowCase{
                          "FiveBytesHoldNoneAndStayUntouched", {"COM1", "COM3"}, 5, 0, 12, ""},
                      NarrowCase{"ALongNameIsSkippedAndAShorterOneTaken",
                                 {"/dev/ttyUSB0", "S1", "/dev/ttyUSB1", "S2"},
                                 8,
                                 2,
                                 14 + 4 + 14 + 4,
                                 "S1\0S2\0\0"s},
                      NarrowCase{"EmptyNamesAreNotNames", {"", "A", ""}, 10, 1, 3, "A\0\0"s}),
    [](const ::testing::TestParamInfo<NarrowCase>& param) { return param.param.label; });

TEST(NameListTest, TheNeededSizeIsOptional) {
  char buffer[8];
  NameListWriter writer(buffer, sizeof buffer);
  writer.Add("COM1");
  EXPECT_EQ(writer.Finish(nullptr), 1);
  EXPECT_EQ(writer.Needed(), 6);
  // A negative size is taken as no room, even with a valid buffer.
  NameListWriter negative(buffer, -5);
  negative.Add("X");
  EXPECT_EQ(negative.Count(), 0);
}

struct WideCase {
  const char* label;
  int32_t size;
  int32_t count;
};

class WideNameListTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideNameListTest, WritesWhenTwiceTheLengthPlusFourBytesRemain) {
  const WideCase& c = GetParam();
  std::vector<char16_t> buffer(32, u'#');
  // The size is in bytes, while the buffer is counted in 16-bit units: 32 units are 64 bytes.
  WideNameListWriter writer(buffer.data(), c.size);
  writer.Add(u"COM1");
  writer.Add(u"COM3");
  int32_t needed = 0;
  EXPECT_EQ(writer.Finish(&needed), c.count);
  EXPECT_EQ(needed, 24);
  std::u16string expected;
  if (c.count >= 1) expected += std::u16string(u"COM1") + u'\0';
  if (c.count >= 2) expected += std::u16string(u"COM3") + u'\0';
  // The closing zero belongs to a list with at least one name. With none, expected stays empty and
  // the check below looks at the first unit.
  if (c.count >= 1) expected += u'\0';
  EXPECT_EQ(std::u16string(buffer.data(), expected.size()), expected);
  EXPECT_EQ(buffer[expected.size()], u'#');
}

// A four-letter name needs 2 x 4 + 4 = 12 bytes and then uses 10. Of 21 bytes 11 remain, one too
// few for the second name; of 22 exactly 12 remain.
INSTANTIATE_TEST_SUITE_P(Rules, WideNameListTest,
                         ::testing::Values(WideCase{"Eleven", 11, 0}, WideCase{"Twelve", 12, 1},
                                           WideCase{"TwentyOne", 21, 1},
                                           WideCase{"TwentyTwo", 22, 2}, WideCase{"Exact", 24, 2}),
                         [](const ::testing::TestParamInfo<WideCase>& param) {
                           return param.param.label;
                         });

// Supplies only the narrow list, so EnumerateW runs the base class's conversion. Enumerate changes
// no member and can be called again with the same result, first for the size and then for the
// names.
class FixedEnumerator : public KTEnumerator {
 public:
  explicit FixedEnumerator(std::vector<std::string> names) : names_(std::move(names)) {}
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override {
    NameListWriter writer(nameList, listSize);
    for (const std::string& name : names_)
      writer.Add(name);
    return writer.Finish(neededSize);
  }

 private:
  std::vector<std::string> names_;
};

TEST(KTEnumeratorTest, TheWideListIsConvertedNameByName) {
  FixedEnumerator enumerator({"192.168.1.20", "10.0.0.5", "caf\xc3\xa9"});
  int32_t needed = 0;
  EXPECT_EQ(enumerator.EnumerateW(nullptr, 0, &needed), 0);
  // The last name is 5 bytes in UTF-8 but 4 units in UTF-16, so the size has to come from the
  // converted text: 28 + 20 + 12 = 60 bytes.
  EXPECT_EQ(needed, (2 * 12 + 4) + (2 * 8 + 4) + (2 * 4 + 4));

  std::vector<char16_t> buffer(static_cast<size_t>(needed) / 2, u'#');
  EXPECT_EQ(enumerator.EnumerateW(buffer.data(), needed, nullptr), 3);
  const std::u16string expected =
      std::u16string(u"192.168.1.20") + u'\0' + u"10.0.0.5" + u'\0' + u"caf\u00e9" + u'\0' + u'\0';
  EXPECT_EQ(std::u16string(buffer.data(), expected.size()), expected);
}

TEST(KTEnumeratorTest, AnEmptyEnumerationGivesNothing) {
  FixedEnumerator enumerator({});
  int32_t needed = -1;
  char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(enumerator.EnumerateW(buffer, sizeof buffer, &needed), 0);
  // An empty list needs 0 bytes, not room for a lone terminator.
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(buffer[0], u'#');
}

}  // namespace
}  // namespace zorvane
