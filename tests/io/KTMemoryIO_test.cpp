/*
 * Writes into a port that is a fixed-size memory buffer and inspects its data pointer and length.
 * The capacity is given at open, as a number or as decimal text, and a write either fits as a
 * whole or is refused. Clear empties the buffer for reuse, while Close gives it up.
 */
#include "io/KTMemoryIO.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvane {
namespace {

TEST(KTMemoryIOTest, WritesThatDoNotFitChangeNothing) {
  KTMemoryIO port;
  ASSERT_TRUE(port.Open(10u));
  const std::vector<uint8_t> six(6, 0x11), five(5, 0x22), four(4, 0x33);
  EXPECT_EQ(port.Write(six.data(), 6, 0), 6);
  // 6 + 5 = 11 is more than 10, so all five bytes are refused and the length stays 6. The next
  // write fills the buffer exactly: 6 + 4 = 10.
  EXPECT_EQ(port.Write(five.data(), 5, 0), -1);
  EXPECT_EQ(port.GetLength(), 6);
  EXPECT_EQ(port.Write(four.data(), 4, 0), 4);
  EXPECT_EQ(port.GetLength(), 10);
  const std::vector<uint8_t> expected = {0x11, 0x11, 0x11, 0x11, 0x11,
                                         0x11, 0x33, 0x33, 0x33, 0x33};
  EXPECT_EQ(std::vector<uint8_t>(port.GetData(), port.GetData() + 10), expected);
}

TEST(KTMemoryIOTest, ClearKeepsTheBuffer) {
  KTMemoryIO port;
  ASSERT_TRUE(port.Open(4u));
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(port.Write(data, 4, 0), 4);
  const uint8_t* buffer = port.GetData();
  port.Clear();
  EXPECT_EQ(port.GetLength(), 0);
  // Clear resets the length but keeps the allocation, so a pointer taken earlier stays valid and
  // the full capacity is free again.
  EXPECT_EQ(port.GetData(), buffer);
  EXPECT_EQ(port.Write(data, 4, 0), 4);
}

TEST(KTMemoryIOTest, IsWriteOnly) {
  KTMemoryIO port;
  ASSERT_TRUE(port.Open(4u));
  EXPECT_TRUE(port.IsReadBlocked());
  EXPECT_TRUE(port.IsReadCancel());
  uint8_t buffer[4];
  EXPECT_EQ(port.Read(buffer, 4, 0), -1);
}

TEST(KTMemoryIOTest, CloseFreesTheBuffer) {
  KTMemoryIO port;
  ASSERT_TRUE(port.Open(16u));
  port.Close();
  // Unlike Clear, Close invalidates pointers obtained from GetData.
  EXPECT_EQ(port.GetData(), nullptr);
  EXPECT_EQ(port.GetLength(), 0);
  const uint8_t data[1] = {1};
  EXPECT_EQ(port.Write(data, 1, 0), -1);
}

struct NameCase {
  const char* name;
  bool opens;
};

class MemoryOpenByNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MemoryOpenByNameTest, TheNameIsADecimalCapacity) {
  KTMemoryIO port;
  EXPECT_EQ(port.Open(GetParam().name), GetParam().opens);
  EXPECT_EQ(port.IsOpened(), GetParam().opens);
}

// Leading spaces and trailing letters are tolerated, as in "  12abc". Text without a number, zero,
// a negative number and null all fail to open.
INSTANTIATE_TEST_SUITE_P(Names, MemoryOpenByNameTest,
                         ::testing::Values(NameCase{"4096", true}, NameCase{"  12abc", true},
                                           NameCase{"abc", false}, NameCase{"0", false},
                                           NameCase{"-5", false}, NameCase{nullptr, false}));

TEST(KTMemoryIOTest, ZeroCapacityDoesNotOpenAndLeavesFlagsClear) {
  KTMemoryIO port;
  // The u suffix selects the capacity overload. A plain 0 converts equally well to a pointer, so
  // the call would be ambiguous.
  EXPECT_FALSE(port.Open(0u));
  EXPECT_FALSE(port.IsReadBlocked());
}

}  // namespace
}  // namespace zorvane
