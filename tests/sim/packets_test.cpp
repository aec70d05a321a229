// The simulator's own packet code against the byte formats' worked examples: firmware packet
// framing and reception, status packets, the challenge answer.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FirmwarePacket.h"
#include "HostWire.h"
#include "StatusPacket.h"
#include "support/Hex.h"

namespace zorvane {
namespace {

using test::FromHex;
using test::ToHex;

const char kIdentifyHex[] = "03 FF 20 00 00 00 00 00 08 00 D4 18 44 45 56 49 43 45 3F 3F";
const char kEndHex[] = "03 FF 2F 00 FF FF FF FF 00 00 D3 00";

TEST(FirmwarePacketTest, BuildsTheWorkedExamples) {
  const std::string device = "DEVICE??";
  EXPECT_EQ(ToHex(sim::BuildFirmwarePacket(0xFF, 0x0020, 0,
                                           reinterpret_cast<const uint8_t*>(device.data()), 8)),
            kIdentifyHex);
  EXPECT_EQ(ToHex(sim::BuildFirmwarePacket(0xFF, 0x002F, 0xFFFFFFFF)), kEndHex);
  // The tests' own host side agrees with the examples too.
  EXPECT_EQ(ToHex(test::wire::Identify()), kIdentifyHex);
  EXPECT_EQ(ToHex(test::wire::FirmwarePacket(0x002F, 0xFFFFFFFF)), kEndHex);
}

// Feeds bytes and lists every completed packet as "cmd para data-hex".
std::vector<std::string> Receive(sim::FirmwarePacketReceiver& receiver,
                                 const std::vector<uint8_t>& bytes) {
  std::vector<std::string> packets;
  for (uint8_t byte : bytes) {
    if (!receiver.Push(byte)) continue;
    char head[32];
    std::snprintf(head, sizeof head, "%04X %08X ", receiver.Cmd(), receiver.Para());
    packets.push_back(head + ToHex(receiver.Data(), receiver.DataLength()));
  }
  return packets;
}

struct ReceiveCase {
  const char* name;
  std::string bytes;  // hex
  std::vector<std::string> packets;
};

class FirmwareReceiveTest : public testing::TestWithParam<ReceiveCase> {};

TEST_P(FirmwareReceiveTest, CutsPacketsOutOfTheStream) {
  sim::FirmwarePacketReceiver receiver;
  EXPECT_EQ(Receive(receiver, FromHex(GetParam().bytes)), GetParam().packets);
}

const std::string kIdentify = kIdentifyHex;
const std::string kEnd = kEndHex;

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareReceiveTest,
    testing::Values(
        ReceiveCase{"NoiseBeforeTheStart",
                    "00 41 FF 02 " + kIdentify,
                    {"0020 00000000 44 45 56 49 43 45 3F 3F"}},
        ReceiveCase{"TwoInARow",
                    kEnd + " " + kIdentify,
                    {"002F FFFFFFFF ", "0020 00000000 44 45 56 49 43 45 3F 3F"}},
        // No data: the data check byte (here wrong) is not examined.
        ReceiveCase{
            "NoDataIgnoresTheDataCheck", "03 FF 2F 00 FF FF FF FF 00 00 D3 77", {"002F FFFFFFFF "}},
        ReceiveCase{"WrongDataCheckIsDropped",
                    "03 FF 20 00 00 00 00 00 08 00 D4 19 44 45 56 49 43 45 3F 3F " + kEnd,
                    {"002F FFFFFFFF "}},
        // A stray 0x03 before a real header: the held bytes 1..11 form a valid header prefix,
        // the next byte completes it.
        ReceiveCase{"RecoversAHeaderStartingAtByteOne", "03 " + kEnd, {"002F FFFFFFFF "}},
        // A bad header whose only later start byte is at position 5 keeps bytes 5..11; with
        // the right five bytes after them they form a whole header.
        ReceiveCase{"KeepsTheBytesFromALaterStart",
                    "03 01 02 04 05 03 FF 2F 00 FF FF FF FF 00 00 D3 00",
                    {"002F FFFFFFFF "}},
        ReceiveCase{"BadHeaderWithoutAStartIsDropped",
                    "03 01 02 04 05 06 07 08 09 0A 0C 0C " + kEnd,
                    {"002F FFFFFFFF "}}),
    [](const testing::TestParamInfo<ReceiveCase>& param) { return param.param.name; });

TEST(FirmwarePacketTest, TakesTheLargestPacket) {
  std::string data(65535, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 13);
  const auto packet = test::wire::FirmwarePacket(0x002E, 0x12345678, data);
  sim::FirmwarePacketReceiver receiver;
  int completed = 0;
  for (size_t i = 0; i < packet.size(); ++i) {
    if (!receiver.Push(packet[i])) continue;
    ++completed;
    EXPECT_EQ(i + 1, packet.size());
    EXPECT_EQ(receiver.Para(), 0x12345678u);
    ASSERT_EQ(receiver.DataLength(), 65535);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(receiver.Data()), 65535), data);
  }
  EXPECT_EQ(completed, 1);
}

TEST(StatusPacketTest, EndsWithTheXorOfTheOtherBytes) {
  EXPECT_EQ(ToHex(sim::BuildStatusPacket(0, 1, 2, 3, 4, 5)), "53 01 02 03 04 05 00 52");
  EXPECT_EQ(ToHex(sim::BuildStatusPacket(3, 0, 0, 0, 1, 0)), "53 00 00 00 01 00 03 51");
}

TEST(ChallengeAnswerTest, IsCrc16Xmodem) {
  const std::string check = "123456789";
  EXPECT_EQ(sim::Crc16Xmodem(reinterpret_cast<const uint8_t*>(check.data()), check.size()),
            0x31C3);  // the catalogued check value of CRC-16/XMODEM
  const uint8_t digits[4] = {'1', '2', '3', '4'};
  EXPECT_EQ(sim::ChallengeAnswerOf(digits), 0xD789);
  std::mt19937 random(5);
  for (int i = 0; i < 200; ++i) {
    const uint8_t c[4] = {uint8_t(random()), uint8_t(random()), uint8_t(random()),
                          uint8_t(random())};
    EXPECT_EQ(sim::ChallengeAnswerOf(c), test::wire::Crc16Xmodem({c[0], c[1], c[2], c[3]}));
  }
}

}  // namespace
}  // namespace zorvane
