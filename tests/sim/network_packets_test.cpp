// The simulator's broadcast-protocol answers, in process: layouts, limits and what it ignores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetworkPackets.h"
#include "support/Hex.h"

namespace zorvane {
namespace {

using test::FromHex;
using test::ToHex;

// The hex text must give ten bytes: "EPSON", the type and the four-byte code. With the four length
// bytes the payload then begins at 14.
std::vector<uint8_t> Header(const std::string& hex, size_t payload) {
  auto packet = FromHex(hex);
  packet.insert(packet.end(), {0, 0, uint8_t(payload >> 8), uint8_t(payload & 0xFF)});
  packet.resize(14 + payload, 0);
  return packet;
}

// The identity is passed by reference because settings change it; the tests read it afterwards to
// see what was applied.
sim::NetworkRequestResult A(const std::vector<uint8_t>& request, sim::NetworkIdentity& identity) {
  return sim::HandleFamilyA(request.data(), request.size(), identity);
}

TEST(NetworkPacketsTest, SearchAnswerCarriesMacAndAZeroTerminatedName) {
  sim::NetworkIdentity identity;
  identity.mac = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  // The longest name that still leaves room for the zero: it starts at 56 and fills up to 182, so
  // byte 183 ends it.
  identity.name = std::string(127, 'n');
  const auto result = A(FromHex("45 50 53 4F 4E 51 03 00 00 01 00 00 00 00"), identity);
  ASSERT_EQ(result.kind, sim::NetworkRequestResult::kSearch);
  ASSERT_EQ(result.answer.size(), 184u);
  // The last header byte is the payload length: 0xAA = 170, and 14 + 170 = 184.
  EXPECT_EQ(ToHex(result.answer.data(), 14), "45 50 53 4F 4E 71 03 00 00 01 00 00 00 AA");
  EXPECT_EQ(ToHex(result.answer.data() + 14, 6), "AA BB CC DD EE FF");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&result.answer[56]), 127), identity.name);
  EXPECT_EQ(result.answer[183], 0);
}

TEST(NetworkPacketsTest, SetNameKeepsAtMost127Bytes) {
  sim::NetworkIdentity identity;
  auto request = Header("45 50 53 4F 4E 53 03 00 00 00", 134);
  // A setting must carry the identity's own MAC or it is ignored.
  std::copy(identity.mac.begin(), identity.mac.end(), request.begin() + 14);
  // All 128 bytes of the name field, 20 to 147, are filled. The handler must stop at 127 by
  // itself, and the answer must still end in a zero.
  std::fill(request.begin() + 20, request.end(), 'x');  // no terminating zero at all
  const auto result = A(request, identity);
  ASSERT_EQ(result.kind, sim::NetworkRequestResult::kSetName);
  EXPECT_EQ(identity.name, std::string(127, 'x'));
  ASSERT_EQ(result.answer.size(), 148u);
  EXPECT_EQ(result.answer[5], 's');
  EXPECT_EQ(result.answer[147], 0);
}

TEST(NetworkPacketsTest, SetAddressAnswerRepeatsThePayloadWithAResult) {
  sim::NetworkIdentity identity;
  auto request = Header("45 50 53 4F 4E 53 00 00 00 10", 21);
  request[14] = 0x01;
  std::copy(identity.mac.begin(), identity.mac.end(), request.begin() + 15);
  // Mode 80 08, then address, mask and gateway of four bytes each: 14 bytes that run from 21 to
  // the end of the request at 35.
  const auto tail = FromHex("80 08 0A 00 00 05 FF 00 00 00 0A 00 00 01");
  std::copy(tail.begin(), tail.end(), request.begin() + 21);
  const auto result = A(request, identity);
  ASSERT_EQ(result.kind, sim::NetworkRequestResult::kSetAddress);
  // Fourteen header bytes in hex take 14 * 2 digits and 13 spaces, hence 41 characters. The length
  // there is 23: the 21 request bytes repeated and two zero bytes of result.
  EXPECT_EQ(ToHex(result.answer), ToHex(Header("45 50 53 4F 4E 73 00 00 00 10", 23)).substr(0, 41) +
                                      " " + ToHex(request.data() + 14, 21) + " 00 00");
  EXPECT_EQ(sim::FormatIpv4(identity.address), "10.0.0.5");
  EXPECT_EQ(sim::FormatIpv4(identity.mask), "255.0.0.0");
  EXPECT_EQ(sim::FormatIpv4(identity.gateway), "10.0.0.1");
  EXPECT_EQ(identity.addressMode, 0x8008);
}

TEST(NetworkPacketsTest, IgnoresWhatIsNotARequestForIt) {
  sim::NetworkIdentity identity;
  auto confirm = Header("45 50 53 4F 4E 53 00 00 01 00", 11);
  std::copy(identity.mac.begin(), identity.mac.end(), confirm.begin() + 14);
  // The unaltered request is accepted first, so the variants made from it below can only be
  // refused for what was altered.
  ASSERT_EQ(A(confirm, identity).kind, sim::NetworkRequestResult::kConfirm);
  EXPECT_EQ(identity.confirmations, 1);

  auto otherMac = confirm;
  otherMac[19] ^= 1;
  auto lengthField = confirm;
  lengthField[13] = 12;
  auto padded = confirm;
  padded.push_back(0);
  const auto answerType = FromHex("45 50 53 4F 4E 71 03 00 00 01 00 00 00 00");
  const auto otherCode = FromHex("45 50 53 4F 4E 51 03 00 00 02 00 00 00 00");
  // In turn: another MAC, a length field of 12 over 11 bytes, one byte too many, an answer's type
  // 'q' instead of 'Q', an unknown request code, and 13 bytes, which is less than a header.
  for (const auto& request : {otherMac, lengthField, padded, answerType, otherCode,
                              std::vector<uint8_t>(confirm.begin(), confirm.begin() + 13)}) {
    const auto result = A(request, identity);
    EXPECT_EQ(result.kind, sim::NetworkRequestResult::kIgnored) << ToHex(request);
    EXPECT_TRUE(result.answer.empty());
  }
  // Still the one confirmation from above, so an ignored request leaves the count alone as well as
  // getting no answer.
  EXPECT_EQ(identity.confirmations, 1);
}

TEST(NetworkPacketsTest, FamilyBSearchAnswerHasTheMacAt78) {
  sim::NetworkIdentity identity;
  const auto request = FromHex(
      "53 54 52 5F 42 43 41 53 54 00 00 00 00 00 00 00 52 51 31 2E 30 2E 30 00 00 1C 64 31");
  auto result = sim::HandleFamilyB(request.data(), request.size(), identity);
  ASSERT_EQ(result.answer.size(), 302u);
  EXPECT_EQ(ToHex(result.answer.data(), 9), "53 54 52 5F 42 43 41 53 54");
  EXPECT_EQ(ToHex(result.answer.data() + 78, 6), ToHex(identity.mac.data(), 6));
  // One byte short of the 28-byte request is enough for it to be ignored.
  result = sim::HandleFamilyB(request.data(), request.size() - 1, identity);
  EXPECT_TRUE(result.answer.empty());
}

TEST(NetAddressTest, ParsesAndRefuses) {
  sim::Ipv4 address{};
  EXPECT_TRUE(sim::ParseIpv4("198.51.100.2", address));
  EXPECT_EQ(sim::FormatIpv4(address), "198.51.100.2");
  // Refused are too few or too many parts, a value above 255, an empty part, trailing text and a
  // part of four digits, even though 0001 would be in range.
  for (const char* bad :
       {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "1.2.3.4x", "0001.2.3.4"})
    EXPECT_FALSE(sim::ParseIpv4(bad, address)) << bad;
  sim::MacAddress mac{};
  // Colons and dashes may be mixed and either letter case is read, while formatting settles on
  // capitals and colons.
  EXPECT_TRUE(sim::ParseMac("0a-1B:2c:3D-4e:5F", mac));
  EXPECT_EQ(sim::FormatMac(mac), "0A:1B:2C:3D:4E:5F");
  for (const char* bad :
       {"", "0a:1b:2c:3d:4e", "0a:1b:2c:3d:4e:5g", "0a:1b:2c:3d:4e:5f:", "0a.1b.2c.3d.4e.5f"})
    EXPECT_FALSE(sim::ParseMac(bad, mac)) << bad;
  // The length is given as 6 for the bytes a, space, b, backslash, 01 and FF. The backslash is
  // escaped too, so that a literal one cannot be mistaken for the start of an escape.
  EXPECT_EQ(sim::Printable(std::string("a b\\\x01\xFF", 6)), "a b\\x5C\\x01\\xFF");
}

}  // namespace
}  // namespace zorvane
