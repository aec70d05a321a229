// The 31-byte hardware settings packet: where every flag and value goes and how it is coded.
#include "printer/KTHardwareSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Hex.h"

namespace zorvane::test {
namespace {

std::string PacketHex(const KTHardwareSettings& settings) {
  return ToHex(settings.BuildPacket());
}

TEST(KTHardwareSettingsTest, AnEmptyRecordGivesTheBarePacket) {
  // Even with nothing set the packet has its full 31 bytes. The 13 hex at offset 10 is 19, the
  // number of value bytes at offsets 11 to 29, and the last byte is the checksum.
  EXPECT_EQ(PacketHex(KTHardwareSettings{}),
            "1F 53 00 00 00 00 00 00 00 00 13 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// The mask is a 32-bit number with its high byte first, so flag 0 shows in the byte at offset 5
// and flag 8 in the one at offset 4.
struct FlagCase {
  int flag;
  std::string mask;  // offsets 2 to 5
};

class FlagMaskTest : public ::testing::TestWithParam<FlagCase> {};

// Any non-zero flag marks its setting; flags 11 and 12 use each other's bit.
TEST_P(FlagMaskTest, SetsTheFlagsMaskBit) {
  // -1 would be missed by a test for positive values, and 0x100 by one that looks only at the low
  // byte.
  for (int32_t present : {1, -1, 0x100}) {
    KTHardwareSettings settings;
    settings.flags[GetParam().flag] = present;
    const auto packet = settings.BuildPacket();
    // The size must be confirmed first, because the next check reads through a raw pointer into
    // the packet.
    ASSERT_EQ(packet.size(), KTHardwareSettings::kPacketSize);
    EXPECT_EQ(ToHex(packet.data() + 2, 4), GetParam().mask) << "flag value " << present;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFlags, FlagMaskTest,
                         ::testing::Values(FlagCase{0, "00 00 00 01"}, FlagCase{1, "00 00 00 02"},
                                           FlagCase{2, "00 00 00 04"}, FlagCase{3, "00 00 00 08"},
                                           FlagCase{4, "00 00 00 10"}, FlagCase{5, "00 00 00 20"},
                                           FlagCase{6, "00 00 00 40"}, FlagCase{7, "00 00 00 80"},
                                           FlagCase{8, "00 00 01 00"}, FlagCase{9, "00 00 02 00"},
                                           FlagCase{10, "00 00 04 00"}, FlagCase{11, "00 00 10 00"},
                                           FlagCase{12, "00 00 08 00"},
                                           FlagCase{13, "00 00 20 00"}));

// The fourteen flags set bits that do not overlap, so together they give 3F FF, even with the
// places of 11 and 12 exchanged.
TEST(KTHardwareSettingsTest, AllFlagsTogetherFillBitsZeroToThirteen) {
  KTHardwareSettings settings;
  settings.flags.fill(1);
  const auto packet = settings.BuildPacket();
  EXPECT_EQ(ToHex(packet.data() + 2, 4), "00 00 3F FF");
}

// Here `value` is the index into the settings' values and `setting` is the number stored there.
struct ValueCase {
  std::string name;
  int value;
  int32_t setting;
  std::string bytes;  // offsets 11 to 29
  std::string checksum;
};

// GoogleTest finds this overload by argument type and uses it to describe a parameter, so the
// output shows the case name and not every field.
void PrintTo(const ValueCase& value, std::ostream* os) {
  *os << value.name;
}

class ValueCodingTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueCodingTest, PlacesAndCodesTheValue) {
  KTHardwareSettings settings;
  settings.values[GetParam().value] = GetParam().setting;
  const auto packet = settings.BuildPacket();
  ASSERT_EQ(packet.size(), KTHardwareSettings::kPacketSize);
  // A value is written even though its flag is not set, and setting it leaves the mask at zero:
  // flags and values are independent. The first 11 bytes therefore match those of the empty
  // packet.
  EXPECT_EQ(ToHex(packet.data(), 11), "1F 53 00 00 00 00 00 00 00 00 13");
  // Passing the expected text through FromHex and ToHex gives both sides the same formatting.
  EXPECT_EQ(ToHex(packet.data() + 11, 19), ToHex(FromHex(GetParam().bytes)));
  EXPECT_EQ(ToHex(packet.data() + 30, 1), GetParam().checksum);
}

// With a single value set, the checksum is the XOR of that value's own bytes: 70000 is 0x11170, is
// cut to 11 70, and gives 61. Value 2 is divided before it is cut to a byte, so 2056 / 8 = 257
// becomes 01. Values 7, 8 and 9 share the 32 bits at offsets 20 to 23: 0xFF keeps seven bits and
// becomes FE, and 0x1ABC keeps ABC. Offset 22 holds the low four bits of value 8 and the high four
// of value 9. Values 13 and 14 are stored in exchanged order.
INSTANTIATE_TEST_SUITE_P(
    AllValues, ValueCodingTest,
    ::testing::Values(
        //                                       11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27
        //                                       28 29
        ValueCase{"Value0LowByte", 0, 0x1AB,
                  "AB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "AB"},
        ValueCase{"Value1LowByte", 1, 0x12,
                  "00 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "12"},
        ValueCase{"Value2DividedBy8", 2, 100,
                  "00 00 0C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "0C"},
        ValueCase{"Value2NegativeTruncatesTowardZero", 2, -9,
                  "00 00 FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "FF"},
        ValueCase{"Value2DividedThenWrapped", 2, 2048 + 8,
                  "00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "01"},
        ValueCase{"Value3BigEndian", 3, 0x1234,
                  "00 00 00 12 34 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "26"},
        ValueCase{"Value4BigEndianWraps", 4, 70000,
                  "00 00 00 00 00 11 70 00 00 00 00 00 00 00 00 00 00 00 00", "61"},
        ValueCase{"Value5LowByte", 5, 0x55,
                  "00 00 00 00 00 00 00 55 00 00 00 00 00 00 00 00 00 00 00", "55"},
        ValueCase{"Value6LowByte", 6, -1,
                  "00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 00 00 00 00", "FF"},
        ValueCase{"Value7SevenBitsAtBit25", 7, 0xFF,
                  "00 00 00 00 00 00 00 00 00 FE 00 00 00 00 00 00 00 00 00", "FE"},
        ValueCase{"Value8TwelveBitsAtBit12", 8, 0x1ABC,
                  "00 00 00 00 00 00 00 00 00 00 AB C0 00 00 00 00 00 00 00", "6B"},
        ValueCase{"Value9TwelveBitsAtBit0", 9, 0x1ABC,
                  "00 00 00 00 00 00 00 00 00 00 00 0A BC 00 00 00 00 00 00", "B6"},
        ValueCase{"Value10PrintSpeed", 10, 0x178,
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 78 00 00 00 00 00", "78"},
        ValueCase{"Value11LowByte", 11, 7,
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 07 00 00 00 00", "07"},
        ValueCase{"Value12Code1", 12, 1, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 68 00 00 00",
                  "68"},
        ValueCase{"Value12Code2", 12, 2, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 66 00 00 00",
                  "66"},
        ValueCase{"Value12Code3", 12, 3, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 72 00 00 00",
                  "72"},
        ValueCase{"Value12OtherIsZero", 12, 4,
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00"},
        ValueCase{"Value13AtOffset28", 13, 0x13,
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 00", "13"},
        ValueCase{"Value14AtOffset27", 14, 0x14,
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 14 00 00", "14"},
        ValueCase{"Value15LowByte", 15, 0x115,
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 15", "15"}),
    [](const ::testing::TestParamInfo<ValueCase>& tested) { return tested.param.name; });

// Flag 0 puts 01 in the mask, so a checksum that included the mask would come out as F8. Value 12
// enters in its coded form, 66, not as the 2 that was set.
TEST(KTHardwareSettingsTest, TheChecksumCoversEveryValueByte) {
  KTHardwareSettings settings;
  settings.flags[0] = 1;
  settings.values[0] = 0x01;
  settings.values[1] = 0x02;
  settings.values[3] = 0x0408;
  settings.values[10] = 0x10;
  settings.values[12] = 2;
  settings.values[15] = 0x80;
  // 01 ^ 02 ^ 04 ^ 08 ^ 10 ^ 66 ^ 80 = F9; the header and mask bytes are not counted.
  EXPECT_EQ(PacketHex(settings),
            "1F 53 00 00 00 01 00 00 00 00 13 "
            "01 02 00 04 08 00 00 00 00 00 00 00 00 10 00 66 00 00 80 F9");
}

}  // namespace
}  // namespace zorvane::test
