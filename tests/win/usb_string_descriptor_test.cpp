// Which hub answers to a string descriptor request count as a string: only a whole string
// descriptor (type 3, even length, exactly that length after the 12-byte request header).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/win/UsbStringDescriptor.h"

namespace zorvane {
namespace {

// A request header of 12 bytes (its content does not matter) followed by `descriptor`.
std::vector<uint8_t> Answer(const std::vector<uint8_t>& descriptor) {
  std::vector<uint8_t> answer(kDescriptorRequestHeaderSize, 0xEE);
  // Byte by byte: an insert of an empty range trips GCC 12's array-bounds warning at -O3.
  for (const uint8_t byte : descriptor)
    answer.push_back(byte);
  return answer;
}

struct DescriptorCase {
  const char* what;
  std::vector<uint8_t> answer;
  size_t returned;  // what the hub reported as returned
  bool accepted;
  std::u16string text;
};

std::vector<DescriptorCase> Cases() {
  const std::vector<uint8_t> pos = {10, 3,   'P', 0,    'O',
                                    0,  'S', 0,   0xAC, 0x20};  // "POS€", little-endian
  return {
      {"a whole descriptor", Answer(pos), 22, true, u"POS\u20AC"},
      {"an empty string", Answer({2, 3}), 14, true, u""},
      {"a zero unit ends the text", Answer({8, 3, 'A', 0, 0, 0, 'B', 0}), 20, true, u"A"},
      {"odd descriptor length", Answer({9, 3, 'P', 0, 'O', 0, 'S', 0, 'X'}), 21, false, u""},
      {"not a string descriptor", Answer({10, 1, 'P', 0, 'O', 0, 'S', 0, 'X', 0}), 22, false, u""},
      {"fewer bytes returned than the length says", Answer(pos), 20, false, u""},
      {"more bytes returned than the length says", Answer({4, 3, 'A', 0, 'B', 0}), 18, false, u""},
      {"only the header came back", Answer({}), 12, false, u""},
      {"one byte of descriptor", Answer({2}), 13, false, u""},
      {"length below the head", Answer({0, 3}), 12, false, u""},
  };
}

TEST(UsbStringDescriptor, OnlyAWholeStringDescriptorIsAString) {
  for (const DescriptorCase& c : Cases()) {
    std::u16string text = u"unchanged";
    ASSERT_LE(c.returned, c.answer.size()) << c.what;
    const bool accepted = StringFromDescriptorAnswer(c.answer.data(), c.returned, text);
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(text, c.accepted ? c.text : std::u16string(u"unchanged")) << c.what;
  }
  std::u16string text;
  EXPECT_FALSE(StringFromDescriptorAnswer(nullptr, 20, text));
}

}  // namespace
}  // namespace zorvane
