// Packet layout and the receiver that cuts packets out of a byte stream.
#include "proto/KTProtoPacketParser.h"

#include <gtest/gtest.h>

#include "proto/KTProtoPackage.h"
#include "support/Hex.h"

namespace zorvane {
namespace {

using test::FromHex;
using test::ToHex;

TEST(ProtoPacketTest, CommunicationTestRequestIsTheKnownPacket) {
  const auto data = reinterpret_cast<const uint8_t*>("DEVICE??");
  EXPECT_EQ(ToHex(BuildProtoPacket(0xFF, 0x0020, 0, data, 8)),
            "03 FF 20 00 00 00 00 00 08 00 D4 18 44 45 56 49 43 45 3F 3F");
}

TEST(ProtoPacketTest, EndRequestIsTheKnownPacket) {
  EXPECT_EQ(ToHex(BuildProtoPacket(0xFF, 0x002F, 0xFFFFFFFF, nullptr, 0)),
            "03 FF 2F 00 FF FF FF FF 00 00 D3 00");
}

struct Received {
  uint16_t cmd;
  uint32_t para;
  std::string dataHex;
};

class ParserTest : public ::testing::Test {
 protected:
  KTProtoPacketParser parser{[this](uint16_t cmd, uint32_t para, const uint8_t* d, uint16_t n) {
    packets.push_back({cmd, para, ToHex(d, n)});
  }};
  std::vector<Received> packets;

  void Push(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes)
      parser.PushByte(b);
  }
};

TEST_F(ParserTest, NoiseBeforeTheStartByteIsSkipped) {
  Push(FromHex("00 FF 41 42 7E"));
  Push(BuildProtoPacket(0xFF, 0x002E, 256, FromHex("01 02").data(), 2));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].cmd, 0x002E);
  EXPECT_EQ(packets[0].para, 256u);
  EXPECT_EQ(packets[0].dataHex, "01 02");
}

TEST_F(ParserTest, PacketsSplitAcrossChunksAndBackToBackAreAllFound) {
  std::vector<uint8_t> stream;
  for (uint32_t para : {0u, 256u, 512u}) {
    const auto packet = BuildProtoPacket(0xFF, 0x002C, para, FromHex("AA BB CC").data(), 3);
    stream.insert(stream.end(), packet.begin(), packet.end());
  }
  for (size_t i = 0; i < stream.size(); i += 5) {
    Push(std::vector<uint8_t>(stream.begin() + i, stream.begin() + std::min(i + 5, stream.size())));
  }
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[2].para, 512u);
}

TEST_F(ParserTest, ZeroLengthPacketCompletesOnItsTwelfthByteWithoutADataCheck) {
  auto packet = BuildProtoPacket(0xFF, 0x002F, 0, nullptr, 0);
  packet[11] = 0x5A;  // not examined without data
  Push(packet);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].dataHex, "");
}

TEST_F(ParserTest, ABadDataCheckDropsThePacketSilently) {
  auto packet = BuildProtoPacket(0xFF, 0x002C, 0, FromHex("01 02 03").data(), 3);
  packet[11] ^= 0x01;
  Push(packet);
  EXPECT_TRUE(packets.empty());
  EXPECT_EQ(parser.HeaderCount(), 0);
  Push(BuildProtoPacket(0xFF, 0x0020, 0, nullptr, 0));  // the next packet is read normally
  EXPECT_EQ(packets.size(), 1u);
}

TEST_F(ParserTest, ABadHeaderWhoseLastElevenBytesFormAHeaderIsRecovered) {
  // 03, then a valid header (of which the check byte is still to come) starting at position 1.
  const auto valid = BuildProtoPacket(0xFF, 0x0020, 7, nullptr, 0);
  std::vector<uint8_t> stream = {0x03};
  stream.insert(stream.end(), valid.begin(), valid.begin() + 11);
  Push(stream);  // 12 bytes: header check fails, resynchronised at position 1
  EXPECT_EQ(parser.HeaderCount(), 11);
  Push({valid[11]});
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].para, 7u);
}

TEST_F(ParserTest, ABadHeaderKeepsTheBytesFromItsNextStartByte) {
  Push(FromHex("03 11 22 33 44 03 55 66 77 88 99 AA"));  // only later 03 at position 5
  EXPECT_TRUE(packets.empty());
  EXPECT_EQ(parser.HeaderCount(), 7);
}

TEST_F(ParserTest, ABadHeaderWithoutAnotherStartByteIsDropped) {
  Push(FromHex("03 11 22 33 44 55 66 77 88 99 AA BB"));
  EXPECT_EQ(parser.HeaderCount(), 0);
}

TEST_F(ParserTest, WithChecksOffBadChecksAreAccepted) {
  parser.SetHeaderCheck(false);
  parser.SetDataCheck(false);
  auto packet = BuildProtoPacket(0xFF, 0x002E, 0, FromHex("01").data(), 1);
  packet[10] ^= 0xFF;
  packet[11] ^= 0xFF;
  Push(packet);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].dataHex, "01");
}

TEST_F(ParserTest, TheLargestDataLengthFits) {
  const std::vector<uint8_t> data(65535, 0x5A);
  Push(BuildProtoPacket(0xFF, 0x002C, 0, data.data(), 65535));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].dataHex.size(), 65535u * 3 - 1);
}

}  // namespace
}  // namespace zorvane
