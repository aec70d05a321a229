// The firmware protocol over a UDP handle: a loopback device that answers every datagram with
// the simulator's firmware logic, one reply per datagram.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FirmwareDevice.h"
#include "proto/KTProtoPackage.h"
#include "support/TestSockets.h"
#include "support/UdpFirmwareDevice.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

TEST(UdpFirmwareTest, CommunicationTestAndAProgramDownload) {
  UdpFirmwareDevice device;
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", device.Port());
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  uint8_t reply[256] = {};
  int32_t length = 0;
  ASSERT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), static_cast<size_t>(length)),
            sim::FirmwareSettings{}.identification);

  std::vector<uint8_t> image(5000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 13 + 5);
  ASSERT_EQ(RB_Proto_UpdateProgramFromData(h, image.data(), static_cast<uint32_t>(image.size()),
                                           nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(device.Program(), image);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

// Nothing listens at the address: the network says so at once, and the exchange ends with that
// reason instead of waiting out a reply time-out of a minute.
TEST(UdpFirmwareTest, ARefusedPortEndsTheExchangeAtOnce) {
  uint16_t closedPort = 0;
  {
    TestSocket probe = BindUdp("127.0.0.1", 0);
    ASSERT_TRUE(probe.Valid()) << "cannot bind a UDP socket on loopback";
    closedPort = probe.Port();
  }
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", closedPort);
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  EXPECT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 60000, 0, nullptr, nullptr, 1), 0);
  const std::string why = RB_Library_GetLastErrorText();
  EXPECT_NE(why.find("nothing listens at 127.0.0.1:" + std::to_string(closedPort)),
            std::string::npos)
      << why;
  // The refusal is no failure of the port: it stays open for a printer that starts listening.
  EXPECT_EQ(RB_Port_IsOpened(h), 1);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

std::vector<uint8_t> TestImage(size_t size) {
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 7 + 3);
  return image;
}

// Each reply datagram is parsed on its own: a broken one is dropped and never joined to the
// replies in the datagrams that follow.
struct DamagedReplies {
  const char* label;
  UdpFirmwareBehaviour behaviour;
};

class UdpDamagedRepliesTest : public ::testing::TestWithParam<DamagedReplies> {};

TEST_P(UdpDamagedRepliesTest, TheDownloadStillArrivesWhole) {
  UdpFirmwareDevice device(GetParam().behaviour);
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", device.Port());
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  const std::vector<uint8_t> image = TestImage(20000);
  EXPECT_EQ(RB_Proto_UpdateProgramFromData(h, image.data(), static_cast<uint32_t>(image.size()),
                                           nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(device.Program(), image);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

// A header alone, announcing 600 data bytes that never come.
std::vector<uint8_t> HeaderAnnouncing600Bytes() {
  std::vector<uint8_t> packet =
      BuildProtoPacket(kProtoDefaultSendhead, 0x002E, 0, std::vector<uint8_t>(600, 0).data(), 600);
  packet.resize(kProtoHeaderSize);
  return packet;
}

UdpFirmwareBehaviour StrayHeader() {
  UdpFirmwareBehaviour behaviour;
  behaviour.strayBeforeFirstReply = {HeaderAnnouncing600Bytes()};
  return behaviour;
}

UdpFirmwareBehaviour EveryFifthReplyBitFlipped() {
  UdpFirmwareBehaviour behaviour;
  behaviour.damage = [](int n, std::vector<uint8_t>& reply) {
    if (n % 5 == 4 && !reply.empty()) reply[(n * 7) % reply.size()] ^= 0x10;
  };
  return behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UdpDamagedRepliesTest,
    ::testing::Values(DamagedReplies{"StrayHeader", StrayHeader()},
                      DamagedReplies{"EveryFifthReplyBitFlipped", EveryFifthReplyBitFlipped()}),
    [](const ::testing::TestParamInfo<DamagedReplies>& param) { return param.param.label; });

// Read as one stream, the stray header would take the reply in the next datagram as its data:
// the first attempt would fail. Parsed datagram by datagram, one attempt is enough.
TEST(UdpFirmwareTest, AStrayHeaderDatagramDoesNotSwallowTheReplyAfterIt) {
  UdpFirmwareDevice device(StrayHeader());
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", device.Port());
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  uint8_t reply[256] = {};
  int32_t length = 0;
  EXPECT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 1), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), static_cast<size_t>(std::max(length, 0))),
            sim::FirmwareSettings{}.identification);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

}  // namespace
}  // namespace zorvane::test
