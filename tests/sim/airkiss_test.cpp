// AirKiss: the simulator's decoder against an encoder written here from the published scheme,
// and the receiver in a network namespace answering a test-side sender with the random byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AirKissDecoder.h"
#include "NetHost.h"
#include "support/NetNamespace.h"
#include "support/SimProcess.h"

namespace zorvane {
namespace {

using test::NetNamespacePair;
using test::SimProcess;
using test::net::Udp;

// CRC-8/MAXIM, table-free, the other way round from the simulator's (shift the polynomial).
uint8_t Crc8(const std::vector<uint8_t>& bytes) {
  uint8_t crc = 0;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k)
      crc = (crc & 1) ? uint8_t((crc >> 1) ^ 0x8C) : uint8_t(crc >> 1);
  }
  return crc;
}

// The datagram lengths of one pass, with the repetitions of the scheme.
std::vector<int> Encode(const std::string& ssid, const std::string& password, uint8_t random) {
  std::vector<int> lengths;
  const std::vector<uint8_t> ssidBytes(ssid.begin(), ssid.end());
  std::vector<uint8_t> data(password.begin(), password.end());
  data.push_back(random);
  data.insert(data.end(), ssid.begin(), ssid.end());
  const int total = static_cast<int>(data.size());
  const uint8_t ssidCrc = Crc8(ssidBytes);
  for (int i = 0; i < 50; ++i)
    lengths.insert(lengths.end(), {1, 2, 3, 4});
  for (int i = 0; i < 20; ++i) {
    const int high = (total >> 4) & 0x0F;
    lengths.insert(lengths.end(), {high == 0 ? 8 : high, 0x10 | (total & 0x0F),
                                   0x20 | (ssidCrc >> 4), 0x30 | (ssidCrc & 0x0F)});
  }
  const uint8_t p = static_cast<uint8_t>(password.size());
  const uint8_t pCrc = Crc8({p});
  for (int i = 0; i < 30; ++i) {
    lengths.insert(lengths.end(), {0x40 | ((p >> 4) & 0x0F), 0x50 | (p & 0x0F), 0x60 | (pCrc >> 4),
                                   0x70 | (pCrc & 0x0F)});
    for (int block = 0; block * 4 < total; ++block) {
      std::vector<uint8_t> checked = {uint8_t(block)};
      const int end = std::min(total, block * 4 + 4);
      checked.insert(checked.end(), data.begin() + block * 4, data.begin() + end);
      lengths.push_back(0x80 | (Crc8(checked) & 0x7F));
      lengths.push_back(0x80 | block);
      for (int k = block * 4; k < end; ++k)
        lengths.push_back(0x100 + data[k]);
    }
  }
  return lengths;
}

TEST(AirKissEncodingTest, CrcCheckValueAndPassLength) {
  EXPECT_EQ(Crc8({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xA1);  // catalogued check
  const std::string digits = "123456789";
  EXPECT_EQ(sim::Crc8Maxim(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xA1);
  // 8-byte name and password: L = 17, 200 + 80 + 30 * (4 + 17 + 2 * 5) datagrams.
  EXPECT_EQ(Encode("abcdefgh", "12345678", 0x42).size(), 1210u);
}

struct Credentials {
  std::string ssid;
  std::string password;
  uint8_t random;
};

class AirKissDecoderTest : public testing::TestWithParam<Credentials> {};

TEST_P(AirKissDecoderTest, DecodesOnePass) {
  sim::AirKissDecoder decoder;
  int completed = 0;
  for (int length : Encode(GetParam().ssid, GetParam().password, GetParam().random)) {
    if (!decoder.Feed(static_cast<size_t>(length))) continue;
    ++completed;
    EXPECT_EQ(decoder.Ssid(), GetParam().ssid);
    EXPECT_EQ(decoder.Password(), GetParam().password);
    EXPECT_EQ(decoder.RandomByte(), GetParam().random);
  }
  // Complete at the first repetition of the data field and again at each further one.
  EXPECT_EQ(completed, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, AirKissDecoderTest,
    testing::Values(Credentials{"ZV-Lab 5G", "correct horse", 0x5A},
                    Credentials{"ab", "", 0x00},  // L = 3: the length's high nibble sent as 8
                    Credentials{std::string(32, 'S'), std::string(64, 'p'), 0xFF},
                    Credentials{"caf\xC3\xA9", "\x01\x02\xFE", 0x80}));

TEST(AirKissBlockCheckTest, IgnoresABlockWithAWrongCheck) {
  auto lengths = Encode("net", "pw", 0x11);
  // Keep one data field only and spoil the check value of its first block.
  const size_t firstPrefix = 200 + 80;
  lengths.resize(firstPrefix + 4 + 2 * 2 + 6);
  lengths[firstPrefix + 4] ^= 0x01;
  sim::AirKissDecoder decoder;
  for (int length : lengths)
    EXPECT_FALSE(decoder.Feed(static_cast<size_t>(length)));
}

TEST(AirKissReceiverTest, AnswersTheSenderWithTheRandomByte) {
  NetNamespacePair network;
  ASSERT_TRUE(network.Ok()) << network.Error();
  test::SimSetup setup;
  setup.link = false;
  setup.netns = network.PrinterNamespace();
  SimProcess sim({"--airkiss"}, setup);
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Udp host("0.0.0.0", 10000, network.HostNamespace(), true);
  ASSERT_TRUE(host.IsOpen());

  const uint8_t random = 0xC7;
  int answers = 0;
  // Our own broadcasts come back to the socket too: count the printer's bytes among them, and
  // keep the queue short so that no answer is lost in it.
  auto take = [&](int timeoutMs) {
    std::vector<uint8_t> datagram;
    std::string from;
    bool any = false;
    while (host.Receive(datagram, timeoutMs, &from)) {
      any = true;
      if (from.rfind(NetNamespacePair::kPrinterAddress, 0) != 0) continue;
      for (uint8_t byte : datagram)
        answers += byte == random;
      if (answers >= 20) break;
    }
    return any;
  };
  const std::vector<uint8_t> zeros(0x200, 0);
  int sent = 0;
  for (int length : Encode("Back office", "s3cret pass", random)) {
    const std::vector<uint8_t> datagram(zeros.begin(), zeros.begin() + length);
    ASSERT_TRUE(host.SendTo(datagram, "255.255.255.255", 10000));
    take(0);
    // Paced, as a sender does, so that the printer's queue does not overflow either.
    if (++sent % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(sim.OutputAfter("airkiss "), "ssid=Back office password=s3cret pass");
  while (answers < 20 && take(1000)) {
  }
  EXPECT_GE(answers, 20);
}

}  // namespace
}  // namespace zorvane
