// AirKiss inside a namespace pair: a receiver in the test decodes the datagram lengths and
// answers with the random byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/NetFixture.h"
#include "netcfg/AirKissEncoding.h"
#include "support/DebugCapture.h"
#include "support/NetNamespace.h"
#include "support/PrinterResponders.h"
#include "support/TimeScale.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

using Clock = std::chrono::steady_clock;

// One network for the parameterised test. `oneAnswerDatagram` goes unchanged into the
// `AirKissReceiver` constructor. The texts are plain pointers, so whatever a new case points to
// must live as long as the test run, as string literals do.
struct Credentials {
  const char* ssid;
  const char* password;
  bool oneAnswerDatagram;
};

class AirKissTest : public ::testing::TestWithParam<Credentials> {};

TEST_P(AirKissTest, TheDeviceDecodesTheNetworkAndTheConfigurationSucceeds) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  AirKissReceiver device(GetParam().oneAnswerDatagram);
  PrinterSide side(
      net, [&] { return device.Serve(); }, [&] { device.Stop(); });
  ASSERT_TRUE(side.Joined());
  ASSERT_TRUE(device.WaitServing());
  int result = -1;
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    result = RB_Airkiss_ConfigWireless(GetParam().ssid, GetParam().password, 30000);
  }));
  EXPECT_TRUE(side.Finish());
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(device.Decoded());
  EXPECT_EQ(device.Ssid(), GetParam().ssid);
  EXPECT_EQ(device.Password(), GetParam().password);
}

// Covers a one-byte name, an empty password and a name with a non-ASCII letter. That letter takes
// two bytes, so the second name has 10 characters but 11 bytes. Its `\xA9` escape ends at the
// space, which is not a hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(Networks, AirKissTest,
                         ::testing::Values(Credentials{"TestNet", "secret12", false},
                                           Credentials{"Caf\xC3\xA9 Wi-Fi", "", true},
                                           Credentials{"n", "p@ss word with 30 characters.",
                                                       false}));

TEST(AirKissCancelTest, ACancelStopsTheConfigurationPromptly) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  Clock::time_point cancelledAt;
  std::thread canceller([&] {
    // Half a second into the configuration: it is sending by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cancelledAt = Clock::now();
    RB_Airkiss_CancelConfig();
  });
  int result = -1;
  Clock::time_point endedAt;
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    result = RB_Airkiss_ConfigWireless("Nobody", "listens", 30000);
    endedAt = Clock::now();
  }));
  canceller.join();
  EXPECT_EQ(result, 0);
  // It stops before its next datagram, 5 ms apart.
  EXPECT_LE(std::chrono::duration<double>(endedAt - cancelledAt).count(),
            0.005 + SlackSeconds(0.095));
}

TEST(AirKissCancelTest, ACancelWithoutAConfigurationIsForgottenByTheNext) {
  RB_Airkiss_CancelConfig();
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  int result = -1;
  double took = 0;
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    const auto start = Clock::now();
    result = RB_Airkiss_ConfigWireless("Nobody", "", 1000);
    took = std::chrono::duration<double>(Clock::now() - start).count();
  }));
  EXPECT_EQ(result, 0);
  EXPECT_GE(took, 0.95) << "ran until its time limit, not cancelled";
  EXPECT_LE(took, 2.0 + SlackSeconds(0.5));  // a limit in whole seconds: 1 to 2 s
}

TEST(AirKissEncodingTest, OnePassHasTheDocumentedLength) {
  for (const auto& [ssid, password] :
       std::vector<std::pair<std::string, std::string>>{{"12345678", "abcdefgh"}, {"a", ""}}) {
    const size_t total = ssid.size() + 1 + password.size();
    // 280 leading lengths, then 30 repeats of the data part. The data is cut into groups of four
    // bytes, rounded up, and each group costs two more lengths. For the first pair, total = 8 + 1
    // + 8 = 17, so there are 5 groups and 280 + 30 * (4 + 17 + 10) = 1210. For "a" with no
    // password, total = 2 and the sum is 520.
    const size_t expected = 200 + 80 + 30 * (4 + total + 2 * ((total + 3) / 4));
    EXPECT_EQ(airkiss::EncodeLengths(ssid, password, 0x5A).size(), expected) << ssid;
  }
  // A fixed number guards the formula above against being wrong in the same way as the encoder.
  // The other third argument shows that the count does not depend on it.
  EXPECT_EQ(airkiss::EncodeLengths("12345678", "abcdefgh", 1).size(), 1210u);
}

TEST(AirKissEncodingTest, AnEmptyPasswordHasTheZeroLengthPrefix) {
  const std::vector<uint16_t> lengths = airkiss::EncodeLengths("net", "", 7);
  const uint8_t zero = 0;
  const uint8_t crc = airkiss::Crc8(&zero, 1);
  // Index 283 is read below, so a shorter result must end the test here.
  ASSERT_GE(lengths.size(), 284u);
  EXPECT_EQ(lengths[280], 0x40);
  EXPECT_EQ(lengths[281], 0x50);
  // The prefix follows the 280 leading lengths. Each of its four values has a tag in the high half
  // and four data bits in the low half, high bits first: two for the password length, two for its
  // checksum.
  EXPECT_EQ(lengths[282], 0x60 | (crc >> 4));
  EXPECT_EQ(lengths[283], 0x70 | (crc & 0x0F));
  EXPECT_EQ(crc, 0x00);
}

// The digits 1 to 9 are the customary check input for CRCs. A single zero byte, as in the test
// above, gives 0 with any polynomial when the start value is 0, so it could not show a wrong one.
TEST(AirKissEncodingTest, Crc8IsMaxim) {
  const std::string check = "123456789";
  EXPECT_EQ(airkiss::Crc8(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xA1);
}

// Each text is one byte past its limit, 33 against 32 and 65 against 64. A refusal is an empty
// list, and an empty name is refused although an empty password is allowed.
TEST(AirKissEncodingTest, OverlongTextsAreRefused) {
  EXPECT_TRUE(airkiss::EncodeLengths(std::string(33, 's'), "", 1).empty());
  EXPECT_TRUE(airkiss::EncodeLengths("s", std::string(65, 'p'), 1).empty());
  EXPECT_TRUE(airkiss::EncodeLengths("", "p", 1).empty());
}

// Refused before anything is sent, and the failure text names the limit that was broken.
TEST(AirKissLimitsTest, RefusalsSayWhichLimit) {
  struct Case {
    const char* ssid;
    std::string password;
    const char* says;
  };
  // `Case` keeps only the pointer, so this string has to outlive the loop.
  const std::string s33(33, 's');
  const Case cases[] = {
      {nullptr, "p", "network name"},
      {"", "p", "1 to 32 bytes"},
      {s33.c_str(), "p", "1 to 32 bytes"},
      {"s", std::string(65, 'p'), "at most 64 bytes"},
  };
  // In a namespace all the same: a refusal that failed to refuse must not broadcast outside.
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  for (const Case& c : cases) {
    std::string text;
    int result = -1;
    ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
      result = RB_Airkiss_ConfigWireless(c.ssid, c.password.c_str(), 1000);
      // Read in the same lambda, right after the refused call, so no other library call comes in
      // between.
      text = RB_Library_GetLastErrorText();
    }));
    EXPECT_EQ(result, 0) << c.says;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zorvane::test
