// The UDP setting commands inside a namespace pair, against a printer written in the test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/NetFixture.h"
#include "support/Hex.h"
#include "support/NetNamespace.h"
#include "support/PrinterResponders.h"
#include "support/TimeScale.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

using Clock = std::chrono::steady_clock;
// The simulated printer's MAC as bytes; `kMacText` is the same address as text. Change them
// together, or the printer will take the requests as meant for another.
constexpr std::array<uint8_t, 6> kMac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
constexpr const char* kMacText = "00-11-22-AA-BB-CC";

class SettingsTest : public ::testing::Test {
 protected:
  // Each test gets its own pair of namespaces, and a failure here skips the test body.
  void SetUp() override { ASSERT_TRUE(net_.Ok()) << net_.Error(); }

  // Runs `command` in the host namespace while the printer answers as told; returns its
  // result and the requests the printer received.
  int Run(SettingResponder::Answer answer, const std::function<int()>& command,
          std::vector<std::vector<uint8_t>>* requests = nullptr, double* took = nullptr,
          int answerFrom = 1, int answerDelayMs = 0) {
    SettingResponder printer(kMac, answer, answerFrom, answerDelayMs);
    PrinterSide side(
        net_, [&] { return printer.Serve(); }, [&] { printer.Stop(); });
    EXPECT_TRUE(side.Joined());
    EXPECT_TRUE(printer.WaitServing());
    int result = -1;
    EXPECT_TRUE(net_.RunIn(net_.HostNamespace(), [&] {
      const auto start = Clock::now();
      result = command();
      if (took != nullptr) *took = std::chrono::duration<double>(Clock::now() - start).count();
    }));
    EXPECT_TRUE(side.Finish());
    if (requests != nullptr) *requests = printer.Requests();
    return result;
  }

  NetNamespacePair net_;
};

struct AddressCase {
  int32_t mode;
  const char* expectedHex;
};

// `SettingsTest` already derives from `testing::Test`, so the parameter comes from the bare
// interface. `TestWithParam` would bring in a second `Test` base.
class SetAddressTest : public SettingsTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(SetAddressTest, SendsTheRequestAndSucceedsOnTheAnswer) {
  std::vector<std::vector<uint8_t>> requests;
  const int result = Run(
      SettingResponder::Answer::kProper,
      [&] {
        // The last two numbers are the wait for an answer and the total time, both in
        // milliseconds. Port 0 leaves the choice of the local port to the system.
        return RB_UDPBroadcast_ConfigIP("198.51.100.1", 0, "255.255.255.255", 3289, kMacText,
                                        GetParam().mode, "198.51.100.20", "255.255.255.0",
                                        "198.51.100.254", 300, 3000);
      },
      &requests);
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(requests.empty());
  // Only the first request is compared, because a slow answer may lead to the same one being sent
  // again.
  EXPECT_EQ(ToHex(requests[0]), GetParam().expectedHex);
}

// The mode changes two bytes right after the MAC, 80 08 for 0 and 00 0C for 1. Address, mask and
// gateway follow in both, so C6 33 64 14 is 198.51.100.20. Byte 13 is the length of what comes
// after it: 0x15 = 21, and 14 + 21 makes 35 bytes.
INSTANTIATE_TEST_SUITE_P(
    ModeFlags, SetAddressTest,
    ::testing::Values(AddressCase{0,
                                  "45 50 53 4F 4E 53 00 00 00 10 00 00 00 15 01 00 11 22 AA BB "
                                  "CC 80 08 C6 33 64 14 FF FF FF 00 C6 33 64 FE"},
                      AddressCase{1,
                                  "45 50 53 4F 4E 53 00 00 00 10 00 00 00 15 01 00 11 22 AA BB "
                                  "CC 00 0C C6 33 64 14 FF FF FF 00 C6 33 64 FE"}));

TEST_F(SettingsTest, ALongNameIsSentAsItsFirst127Bytes) {
  // A running alphabet, so text that is shifted or cut at the wrong place does not compare equal.
  std::string name;
  for (int i = 0; i < 200; ++i)
    name += static_cast<char>('A' + i % 26);
  std::vector<std::vector<uint8_t>> requests;
  const int result = Run(
      SettingResponder::Answer::kProper,
      [&] {
        // An empty local address is accepted just like a null one, which the confirm test passes.
        return RB_UDPBroadcast_ConfigName("", 0, "255.255.255.255", 3289, kMacText, name.c_str(),
                                          300, 3000);
      },
      &requests);
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(requests.empty());
  const std::vector<uint8_t>& request = requests[0];
  // 14 head bytes, 6 for the MAC, 127 of the name and a closing zero. The length byte 0x86 = 134
  // covers the last three parts. The size is checked first because byte 147 is read below.
  ASSERT_EQ(request.size(), 148u);
  EXPECT_EQ(ToHex(request.data(), 20),
            "45 50 53 4F 4E 53 03 00 00 00 00 00 00 86 00 11 22 AA BB CC");
  EXPECT_EQ(std::string(request.begin() + 20, request.begin() + 147), name.substr(0, 127));
  EXPECT_EQ(request[147], 0);
}

TEST_F(SettingsTest, ConfirmSucceedsOnItsAnswer) {
  std::vector<std::vector<uint8_t>> requests;
  EXPECT_EQ(Run(
                SettingResponder::Answer::kProper,
                [&] {
                  return RB_UDPBroadcast_ConfirmConfiguration(nullptr, 0, "255.255.255.255", 3289,
                                                              kMacText, 300, 3000);
                },
                &requests),
            1);
  ASSERT_FALSE(requests.empty());
  // The length byte 0B = 11 covers the six MAC bytes and the five that follow them.
  EXPECT_EQ(ToHex(requests[0]),
            "45 50 53 4F 4E 53 00 00 01 00 00 00 00 0B 00 11 22 AA BB CC 01 00 12 00 00");
}

struct IgnoredCase {
  SettingResponder::Answer answer;
  const char* what;
};

class IgnoredAnswerTest : public SettingsTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredAnswerTest, DoesNotEndTheCommand) {
  std::vector<std::vector<uint8_t>> requests;
  double took = 0;
  const int result = Run(
      GetParam().answer,
      [&] {
        return RB_UDPBroadcast_ConfirmConfiguration("198.51.100.1", 0, "255.255.255.255", 3289,
                                                    kMacText, 150, 1000);
      },
      &requests, &took);
  EXPECT_EQ(result, 0) << GetParam().what;
  // Ran to its 1000 ms limit, and no longer.
  EXPECT_GE(took, 0.95);
  EXPECT_LE(took, 1.0 + SlackSeconds(0.6));
  // Sent again after every answer wait.
  EXPECT_GE(requests.size(), 4u);
  EXPECT_LE(requests.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, IgnoredAnswerTest,
    ::testing::Values(IgnoredCase{SettingResponder::Answer::kOtherMac, "another printer's MAC"},
                      IgnoredCase{SettingResponder::Answer::kOtherCode, "another request code"},
                      IgnoredCase{SettingResponder::Answer::kNone, "no answer"}));

// The printer would answer properly, but the request names CD as the last MAC byte where the
// printer has CC. The command therefore runs out of time.
TEST_F(SettingsTest, ARequestForAnotherMacGetsNoAnswer) {
  EXPECT_EQ(Run(SettingResponder::Answer::kProper,
                [&] {
                  return RB_UDPBroadcast_ConfigName(nullptr, 0, "255.255.255.255", 3289,
                                                    "00-11-22-AA-BB-CD", "x", 100, 500);
                }),
            0);
}

TEST_F(SettingsTest, ATotalOfZeroSendsOnceAndWaitsForTheAnswer) {
  std::vector<std::vector<uint8_t>> requests;
  EXPECT_EQ(Run(
                SettingResponder::Answer::kProper,
                [&] {
                  // The answer comes 100 ms after the request, past the total of 0 but within the
                  // 500 ms wait. Success shows that the wait is still kept.
                  return RB_UDPBroadcast_ConfirmConfiguration("198.51.100.1", 0, "255.255.255.255",
                                                              3289, kMacText, 500, 0);
                },
                &requests, nullptr, 1, 100),
            1);
  EXPECT_EQ(requests.size(), 1u);
}

// 1000/300: requests at 0, 300, 600 and 900 ms; the printer answers only the fourth, 200 ms
// late, that is after total_ms. The wait after the last request runs its full 300 ms.
TEST_F(SettingsTest, TheWaitAfterTheLastRequestIsNotCutAtTheTotal) {
  std::vector<std::vector<uint8_t>> requests;
  EXPECT_EQ(Run(
                SettingResponder::Answer::kProper,
                [&] {
                  return RB_UDPBroadcast_ConfirmConfiguration("198.51.100.1", 0, "255.255.255.255",
                                                              3289, kMacText, 300, 1000);
                },
                &requests, nullptr, 4, 200),
            1);
  // Three would mean that the printer never reached its answer. A fifth would be due at 1200 ms,
  // after the total.
  EXPECT_EQ(requests.size(), 4u);
}

// `text` may be null, which is a case of its own, and `sentHex` is null for refused texts because
// nothing is sent.
struct MacTextCase {
  const char* text;
  bool accepted;
  const char* sentHex;  // the MAC bytes of the request, when accepted
};

class MacTextTest : public SettingsTest, public ::testing::WithParamInterface<MacTextCase> {};

// The result is 0 for good and bad texts alike, so it cannot tell them apart. An accepted text
// shows in the request that went out, a refused one in the absence of requests and in the failure
// text.
TEST_P(MacTextTest, SixHexadecimalGroupsOrARefusalThatSaysWhy) {
  std::vector<std::vector<uint8_t>> requests;
  std::string failure;
  const int result = Run(
      SettingResponder::Answer::kNone,
      [&] {
        // A total of 0 sends exactly once, which is what the count of one below relies on.
        const int r = RB_UDPBroadcast_ConfirmConfiguration("198.51.100.1", 0, "255.255.255.255",
                                                           3289, GetParam().text, 100, 0);
        // Fetched before anything else calls the library, so it belongs to this command.
        failure = RB_Library_GetLastErrorText();
        return r;
      },
      &requests);
  EXPECT_EQ(result, 0);  // the printer never answers
  if (GetParam().accepted) {
    ASSERT_EQ(requests.size(), 1u);
    // In a confirm request the MAC fills bytes 14 to 19.
    EXPECT_EQ(ToHex(requests[0].data() + 14, 6), GetParam().sentHex);
  } else {
    EXPECT_TRUE(requests.empty());
    EXPECT_NE(failure.find("MAC address"), std::string::npos) << failure;
    EXPECT_NE(failure.find("six groups"), std::string::npos) << failure;
  }
}

// The commands are stricter than `ParseMac`, which returns how many groups it could read. Here a
// missing group, a seventh one, a one-digit group or an extra digit after the sixth refuses the
// whole text. Letter case does not matter, and ':' is as good as '-'.
INSTANTIATE_TEST_SUITE_P(
    Texts, MacTextTest,
    ::testing::Values(MacTextCase{"00-11-22-aa-BB-cc", true, "00 11 22 AA BB CC"},
                      MacTextCase{"0A:1b:2C:3d:4E:5f", true, "0A 1B 2C 3D 4E 5F"},
                      MacTextCase{"001122AABBCC", false, nullptr},
                      MacTextCase{"00-11-22-AA-BB", false, nullptr},
                      MacTextCase{"00-11-22-AA-BB-CCD", false, nullptr},
                      MacTextCase{"00-11-22-AA-BB-CC-DD", false, nullptr},
                      MacTextCase{"0-11-22-AA-BB-CC", false, nullptr},
                      MacTextCase{"00-11-22-AG-BB-CC", false, nullptr},
                      MacTextCase{"", false, nullptr}, MacTextCase{nullptr, false, nullptr}));

// Runs outside any namespace, with loopback as the destination. The first local address is from a
// range reserved for documentation, so no interface is expected to have it.
TEST(SettingsOpenTest, AnUnusableLocalAddressFailsAtOnce) {
  // Nothing is sent: the bind fails first.
  EXPECT_EQ(
      RB_UDPBroadcast_ConfirmConfiguration("192.0.2.55", 0, "127.0.0.1", 3289, kMacText, 100, 500),
      0);
  // A fixed local port without a local address must fail too, while null with port 0 is accepted
  // in the confirm test.
  EXPECT_EQ(
      RB_UDPBroadcast_ConfirmConfiguration(nullptr, 4000, "127.0.0.1", 3289, kMacText, 100, 500),
      0);
}

}  // namespace
}  // namespace zorvane::test
