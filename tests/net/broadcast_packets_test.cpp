// The broadcast packet formats and their parsers, without a network.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <vector>

#include "netcfg/BroadcastPackets.h"
#include "support/Hex.h"

namespace zorvane::test {
namespace {

using namespace zorvane::broadcast;

// Comparing the whole datagram as text fixes its length as well as its bytes: 14 for family A and
// 28 for family B.
TEST(BroadcastPacketsTest, SearchRequestsAreByteExact) {
  EXPECT_EQ(ToHex(FamilyASearchRequest()), "45 50 53 4F 4E 51 03 00 00 01 00 00 00 00");
  EXPECT_EQ(ToHex(FamilyBSearchRequest()),
            "53 54 52 5F 42 43 41 53 54 00 00 00 00 00 00 00 52 51 31 2E 30 2E 30 00 00 1C 64 31");
}

// `bytes` is the whole array after the call, including the places the parser left alone.
struct MacCase {
  const char* text;
  int groups;
  const char* bytes;
};

class ParseMacTest : public ::testing::TestWithParam<MacCase> {};

TEST_P(ParseMacTest, ReadsGroupsAtEveryThirdCharacter) {
  // Filled with nonzero values so that an untouched byte can be told from a parsed zero.
  // "01-02-03" writes three bytes and leaves 2A 2A AC.
  uint8_t mac[6] = {0x64, 0xEB, 0x8C, 0x2A, 0x2A, 0xAC};
  EXPECT_EQ(ParseMac(GetParam().text, mac), GetParam().groups);
  EXPECT_EQ(ToHex(mac, 6), GetParam().bytes);
}

// Groups are expected at offsets 0, 3, 6 and so on, with '-' or ':' between them. In
// "00-11-2-33-44-55" offset 6 holds "2-", which is not two digits, so reading stops after two
// groups and the rest keeps its old values.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseMacTest,
    ::testing::Values(MacCase{"00-11-22-aa-BB-cc", 6, "00 11 22 AA BB CC"},
                      MacCase{"00:11:22:33:44:55", 6, "00 11 22 33 44 55"},
                      MacCase{"01-02-03", 3, "01 02 03 2A 2A AC"},           // short: template rest
                      MacCase{"01-0G-03-04-05-06", 1, "01 EB 8C 2A 2A AC"},  // stops at "0G"
                      MacCase{"", 0, "64 EB 8C 2A 2A AC"}, MacCase{"0", 0, "64 EB 8C 2A 2A AC"},
                      // One run of twelve digits is one number far above 255: no group.
                      MacCase{"001122AABBCC", 0, "64 EB 8C 2A 2A AC"},
                      MacCase{"00-11-2-33-44-55", 2, "00 11 8C 2A 2A AC"}));

struct AddressCase {
  const char* text;
  int parts;
  const char* bytes;
};

class ParseIPv4Test : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseIPv4Test, StoresAtMostFourValidParts) {
  uint8_t address[4] = {0xC0, 0xA8, 0x0A, 0xD0};
  EXPECT_EQ(ParseIPv4(GetParam().text, address), GetParam().parts);
  EXPECT_EQ(ToHex(address, 4), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIPv4Test,
    ::testing::Values(AddressCase{"198.51.100.20", 4, "C6 33 64 14"},
                      AddressCase{"1.2.3.4.5", 4, "01 02 03 04"},    // a fifth part is not read
                      AddressCase{"10.0.0", 3, "0A 00 00 D0"},       // short: template rest
                      AddressCase{"10.256.0.1", 1, "0A A8 0A D0"},   // 256 stops it
                      AddressCase{"10.0001.0.1", 1, "0A A8 0A D0"},  // four digits stop it
                      AddressCase{"10..1.1", 1, "0A A8 0A D0"},      // empty part
                      AddressCase{"10.1.1.1x", 3, "0A 01 01 D0"},    // trailing junk
                      AddressCase{"", 0, "C0 A8 0A D0"}));

// Builds an answer with its MAC in bytes 14 to 19 and zeros after it. The 20 head bytes are copied
// without a check, so `length` must be at least 20.
std::vector<uint8_t> FamilyAAnswer(size_t length) {
  std::vector<uint8_t> answer(length, 0);
  const uint8_t head[] = {'E', 'P', 'S', 'O',  'N', 0x71, 3, 0, 0, 1,
                          0,   0,   0,   0xAA, 1,   2,    3, 4, 5, 6};
  std::copy(std::begin(head), std::end(head), answer.begin());
  return answer;
}

TEST(BroadcastPacketsTest, SearchAnswersAreTakenOnlyAtTheirExactLength) {
  // The packet itself holds no address here; the one reported comes from this sender value, which
  // is in network byte order.
  const uint32_t sender = htonl(0xC6336402);  // 198.51.100.2
  for (const size_t length : {183u, 185u}) {
    const auto answer = FamilyAAnswer(length);
    EXPECT_FALSE(ParseSearchAnswer(answer.data(), answer.size(), sender)) << length;
  }
  auto answer = FamilyAAnswer(184);
  // The name field runs from byte 56 to the end, 184 - 56 = 128 bytes. Without a terminator the
  // parser must stop at the datagram's end.
  std::fill(answer.begin() + 56, answer.end(), 'X');  // no zero byte in the name field
  const auto found = ParseSearchAnswer(answer.data(), answer.size(), sender);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->mac, "01-02-03-04-05-06");
  EXPECT_EQ(found->address, "198.51.100.2");
  EXPECT_EQ(found->name, std::string(128, 'X'));
  EXPECT_FALSE(ParseSearchAnswer(nullptr, 184, sender));
}

TEST(BroadcastPacketsTest, SettingAnswersMustMatchCodeLengthAndMac) {
  const SettingRequest request = ConfirmRequest("00-11-22-33-44-55");
  // A proper answer is built from the request itself, changing only byte 5, so each copy below
  // breaks exactly one condition.
  std::vector<uint8_t> answer = request.bytes;
  answer[5] = 0x73;
  EXPECT_TRUE(IsSettingAnswer(request, answer.data(), answer.size()));
  auto otherMac = answer;
  // Byte 19 is the last byte of the MAC: 0x55 becomes 0x54.
  otherMac[19] ^= 1;
  EXPECT_FALSE(IsSettingAnswer(request, otherMac.data(), otherMac.size()));
  auto otherCode = answer;
  // Byte 8 is part of the request code, and a confirm request has 01 there.
  otherCode[8] = 0x02;
  EXPECT_FALSE(IsSettingAnswer(request, otherCode.data(), otherCode.size()));
  auto longer = answer;
  longer.push_back(0);
  EXPECT_FALSE(IsSettingAnswer(request, longer.data(), longer.size()));
  // A length field that promises more than the datagram holds is not read past its end.
  auto lying = answer;
  lying[13] = 0xFF;
  EXPECT_FALSE(IsSettingAnswer(request, lying.data(), lying.size()));
  // The length field sits in byte 13, so a 13-byte datagram ends just before it.
  EXPECT_FALSE(IsSettingAnswer(request, answer.data(), 13));
}

}  // namespace
}  // namespace zorvane::test
