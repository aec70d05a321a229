/*
 * Runs a filter that pads a buffer to a multiple of its alignment, and compares the returned
 * length, the copied data and the padding. Cases without output expect a null buffer and length 0.
 */
#include "io/KTFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvane {
namespace {

struct AlignmentCase {
  uint32_t alignment;
  int32_t length;
  int32_t expectedLength;  // 0: no output
};

class ByteAlignmentTest : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(ByteAlignmentTest, PadsToTheNextMultiple) {
  const AlignmentCase& c = GetParam();
  KTFilter_ByteAlignment filter;
  filter.SetAlignment(c.alignment);
  filter.SetPadByte(0xEE);
  // Holds at least one element, so the zero-length case still passes a real pointer and tests the
  // length, not null data.
  std::vector<uint8_t> data(static_cast<size_t>(std::max(c.length, 1)));
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i + 1);

  // No case expects -1, so a Transform that leaves the length unset is caught.
  int32_t outLength = -1;
  FilteredBuffer out = filter.Transform(data.data(), c.length, &outLength);
  EXPECT_EQ(outLength, c.expectedLength);
  if (c.expectedLength == 0) {
    EXPECT_EQ(out, nullptr);
    return;
  }
  ASSERT_NE(out, nullptr);
  for (int32_t i = 0; i < c.length; ++i)
    EXPECT_EQ(out[i], data[i]) << i;
  // For {3, 7, 9} these are indexes 7 and 8. Data bytes go no higher than 65, so they cannot pass
  // for the pad byte 0xEE.
  for (int32_t i = c.length; i < outLength; ++i)
    EXPECT_EQ(out[i], 0xEE) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteAlignmentTest,
                         ::testing::Values(AlignmentCase{64, 10, 64}, AlignmentCase{64, 64, 64},
                                           AlignmentCase{64, 65, 128}, AlignmentCase{1, 7, 7},
                                           AlignmentCase{3, 7, 9}, AlignmentCase{64, 0, 0},
                                           AlignmentCase{0, 10, 0}));

TEST(ByteAlignmentTest, NullDataGivesNothing) {
  KTFilter_ByteAlignment filter;
  int32_t outLength = -1;
  EXPECT_EQ(filter.Transform(nullptr, 10, &outLength), nullptr);
  EXPECT_EQ(outLength, 0);
}

}  // namespace
}  // namespace zorvane
