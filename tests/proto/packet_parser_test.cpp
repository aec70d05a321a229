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
  // Its bytes after the start are read again: from the 03 of its length field on, seven bytes
  // are held as a possible header.
  EXPECT_EQ(parser.HeaderCount(), 7);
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

// A false start (a 0x03 inside a damaged packet) whose header happens to check out and whose
// short length reaches into the next packet: the data check fails, and the packet hidden in
// the dropped bytes is still found.
TEST_F(ParserTest, APacketInsideOneWithABadDataCheckIsFound) {
  std::vector<uint8_t> stream = {0x03, 0xFF, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00};
  stream.push_back(XorOf(stream.data(), 10));
  stream.push_back(0x77);  // a data check that the five bytes below do not give
  const auto real = BuildProtoPacket(0xFF, 0x002E, 0x300, nullptr, 0);
  stream.insert(stream.end(), real.begin(), real.end());
  Push(stream);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].cmd, 0x002E);
  EXPECT_EQ(packets[0].para, 0x300u);
  EXPECT_EQ(parser.HeaderCount(), 0);
}

// The reply for offset 0x300 carries a 0x03 in its para. With its start byte damaged, the parser
// starts there; the next reply completes a header that checks out and claims 0x2EFF data bytes,
// which would swallow every later reply. Giving up the held packet finds the reply again.
TEST_F(ParserTest, AbandoningAFalseStartFindsTheRepliesItSwallowed) {
  auto damaged = BuildProtoPacket(0xFF, 0x002E, 0x300, nullptr, 0);
  damaged[0] = 0x43;
  Push(damaged);
  Push(BuildProtoPacket(0xFF, 0x002E, 0x300, nullptr, 0));
  EXPECT_TRUE(packets.empty());
  EXPECT_EQ(parser.HeaderCount(), 12);  // collecting the false packet's data
  parser.AbandonHeldPacket();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].para, 0x300u);
  Push(BuildProtoPacket(0xFF, 0x002E, 0x400, nullptr, 0));  // and reading goes on normally
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[1].para, 0x400u);
}

TEST_F(ParserTest, AbandoningWithNothingHeldChangesNothing) {
  parser.AbandonHeldPacket();
  EXPECT_EQ(parser.HeaderCount(), 0);
  Push(BuildProtoPacket(0xFF, 0x0020, 0, nullptr, 0));
  EXPECT_EQ(packets.size(), 1u);
}

// Every single damaged byte, at every position of a reply and with every value: once the held
// packet is given up (as the request waiting for that reply does when it times out), the next
// two replies are found, in order, and nothing is left held. The replies are those of a
// program download, whose paras carry 0x03 bytes at every position in turn.
TEST_F(ParserTest, EveryDamagedByteIsFollowedByTheNextReplies) {
  for (const uint32_t para : {0x300u, 0x30000u, 0x3000000u, 0x30300u, 0x3000300u}) {
    const auto victim = BuildProtoPacket(0xFF, 0x002E, para, nullptr, 0);
    const auto first = BuildProtoPacket(0xFF, 0x002E, para + 256, nullptr, 0);
    const auto second = BuildProtoPacket(0xFF, 0x002E, para + 512, nullptr, 0);
    for (size_t at = 0; at < victim.size(); ++at) {
      for (int change = 1; change < 256; ++change) {
        packets.clear();
        parser.AbandonHeldPacket();
        auto damaged = victim;
        damaged[at] ^= static_cast<uint8_t>(change);
        Push(damaged);
        parser.AbandonHeldPacket();  // the request for the damaged reply timed out
        Push(first);
        Push(second);
        const std::string where = "para " + std::to_string(para) + ", byte " + std::to_string(at) +
                                  " changed by " + std::to_string(change);
        ASSERT_GE(packets.size(), 2u) << where;
        EXPECT_EQ(packets[packets.size() - 2].para, para + 256) << where;
        EXPECT_EQ(packets.back().para, para + 512) << where;
        EXPECT_EQ(parser.HeaderCount(), 0) << where;
      }
    }
  }
}

TEST_F(ParserTest, TheLargestDataLengthFits) {
  const std::vector<uint8_t> data(65535, 0x5A);
  Push(BuildProtoPacket(0xFF, 0x002C, 0, data.data(), 65535));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].dataHex.size(), 65535u * 3 - 1);
}

}  // namespace
}  // namespace zorvane
