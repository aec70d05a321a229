// Network searches, setting commands and AirKiss against simulators in a network namespace of
// their own; the test's host side sends its broadcasts from a second namespace joined to it.
#include <gtest/gtest.h>

#include <array>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "NetHost.h"
#include "support/Hex.h"
#include "support/NetNamespace.h"
#include "support/SimProcess.h"

namespace zorvane {
namespace {

using test::NetNamespacePair;
using test::SimProcess;
using test::SimSetup;
using test::ToHex;
using test::net::Udp;

// Runs two simulated printers in one network namespace and drives them with UDP broadcasts from a
// second, joined namespace. Small builders lay out the request packets byte by byte, and the
// fixture sends them from one host socket and gathers whatever comes back within a time window.
// The tests then judge both sides: the bytes of the answers, and the lines each simulator prints
// when it takes a setting. Both printers hear every broadcast, so the MAC inside a packet decides
// who reacts. A setting changes the printer's state, and later searches in the same test read that
// state back.
const char kBroadcast[] = "255.255.255.255";

// Both printers get the same namespace and so share its address; their MACs are what tells their
// answers apart.
SimSetup InPrinterNamespace(const NetNamespacePair& network) {
  SimSetup setup;
  setup.link = false;
  setup.netns = network.PrinterNamespace();
  return setup;
}

// Family A header: "EPSON", type, request code, big-endian payload length.
std::vector<uint8_t> FamilyA(uint8_t type, const std::array<uint8_t, 4>& code, size_t payload) {
  // Written into a packet of its final size: GCC 12 misreads growing inserts at -O2 and up.
  std::vector<uint8_t> packet(14 + payload, 0);
  const uint8_t head[] = {'E', 'P', 'S', 'O', 'N', type};
  std::copy(std::begin(head), std::end(head), packet.begin());
  std::copy(code.begin(), code.end(), packet.begin() + 6);
  // The length counts only what follows the 14-byte header, high byte first: a 134-byte payload
  // gives 0x00 0x86. Bytes 10 and 11 stay zero from the initial fill.
  packet[12] = uint8_t(payload >> 8);
  packet[13] = uint8_t(payload & 0xFF);
  return packet;
}

// Written out in full instead of through FamilyA, with type 'Q', code 03 00 00 01 and a zero
// payload length, so the packet is the bare 14-byte header.
const std::vector<uint8_t> kSearchA = {0x45, 0x50, 0x53, 0x4F, 0x4E, 0x51, 0x03,
                                       0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kSearchB = test::FromHex(
    "53 54 52 5F 42 43 41 53 54 00 00 00 00 00 00 00 52 51 31 2E 30 2E 30 00 00 1C 64 31");

// The MAC starts at byte 15 here, one later than in SetName and Confirm, because byte 14 holds
// 0x01. `addressMaskGateway` must be 12 bytes, three IPv4 addresses in a row: they fill bytes 23
// to 34, the end of the 35-byte packet, and a longer vector would write past it.
std::vector<uint8_t> SetAddress(const std::vector<uint8_t>& mac, bool modeFlag,
                                const std::vector<uint8_t>& addressMaskGateway) {
  auto packet = FamilyA('S', {0x00, 0x00, 0x00, 0x10}, 21);
  packet[14] = 0x01;
  std::copy(mac.begin(), mac.end(), packet.begin() + 15);
  // The two mode bytes are read high byte first: with the flag set they are 00 0C, which the
  // simulator prints as "mode 0x000C".
  packet[21] = modeFlag ? 0x00 : 0x80;
  packet[22] = modeFlag ? 0x0C : 0x08;
  std::copy(addressMaskGateway.begin(), addressMaskGateway.end(), packet.begin() + 23);
  return packet;
}

// The payload is a 6-byte MAC and a 128-byte name field, 134 in all. At most 127 bytes of the name
// are copied, so at least one zero stays at its end; a longer name is cut silently.
std::vector<uint8_t> SetName(const std::vector<uint8_t>& mac, const std::string& name) {
  auto packet = FamilyA('S', {0x03, 0x00, 0x00, 0x00}, 134);
  std::copy(mac.begin(), mac.end(), packet.begin() + 14);
  std::memcpy(&packet[20], name.data(), std::min<size_t>(name.size(), 127));
  return packet;
}

// Carries the MAC and five fixed bytes, 11 in all, and no setting of its own.
std::vector<uint8_t> Confirm(const std::vector<uint8_t>& mac) {
  auto packet = FamilyA('S', {0x00, 0x00, 0x01, 0x00}, 11);
  std::copy(mac.begin(), mac.end(), packet.begin() + 14);
  std::copy_n(std::vector<uint8_t>{0x01, 0x00, 0x12, 0x00, 0x00}.begin(), 5, packet.begin() + 20);
  return packet;
}

const std::vector<uint8_t> kMac1 = {0x02, 0x11, 0x22, 0x33, 0x44, 0x01};
const std::vector<uint8_t> kMac2 = {0x02, 0x11, 0x22, 0x33, 0x44, 0x02};

// The caller must make sure that `at + count` lies within `bytes`; nothing is checked here. The
// tests therefore assert an answer's size before slicing it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + count);
}

// The name field of a family A search answer.
std::string NameOf(const std::vector<uint8_t>& answer) {
  // The field runs from byte 56 to the end of a 184-byte answer (56 + 128). strnlen stops at the
  // first zero but also copes with a name that fills the field without one.
  const char* field = reinterpret_cast<const char*>(answer.data() + 56);
  return std::string(field, strnlen(field, 128));
}

// Each test starts its own pair of printers, so a name or address set in one test does not carry
// over to another.
class DiscoveryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(network_.Ok()) << network_.Error();
    printer1_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--discovery", "--mac", "02:11:22:33:44:01", "--name",
                                 "Counter left", "--ip", "198.51.100.2"},
        InPrinterNamespace(network_));
    // This MAC is given with dashes and the first with colons, so both spellings are exercised. No
    // --ip is passed to this printer.
    printer2_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--discovery", "--mac", "02-11-22-33-44-02", "--name", "Kitchen"},
        InPrinterNamespace(network_));
    // Both must be ready before a test broadcasts: a datagram sent before a simulator listens is
    // lost, and nothing here sends it again.
    ASSERT_TRUE(printer1_->Ready()) << printer1_->Log();
    ASSERT_TRUE(printer2_->Ready()) << printer2_->Log();
    host_ =
        std::make_unique<Udp>(NetNamespacePair::kHostAddress, 0, network_.HostNamespace(), true);
    ASSERT_TRUE(host_->IsOpen()) << "cannot open a socket in " << network_.HostNamespace();
  }

  // Family A answers to a search, by MAC.
  std::map<std::vector<uint8_t>, std::vector<uint8_t>> SearchA() {
    EXPECT_TRUE(host_->SendTo(kSearchA, kBroadcast, 3289));
    std::map<std::vector<uint8_t>, std::vector<uint8_t>> answers;
    // Answers of another size fail the test and are also left out, so that slicing here and in
    // NameOf stays within the packet. Two answers with one MAC collapse into one entry, the later
    // one winning.
    for (const auto& answer : host_->ReceiveAll(500)) {
      EXPECT_EQ(answer.size(), 184u);
      if (answer.size() == 184) answers[Slice(answer, 14, 6)] = answer;
    }
    return answers;
  }

  // Sends a setting and collects the answers that come.
  std::vector<std::vector<uint8_t>> Setting(const std::vector<uint8_t>& request) {
    EXPECT_TRUE(host_->SendTo(request, kBroadcast, 3289));
    // The window is waited out even after an answer came, so a second printer answering wrongly
    // would show up as an extra element.
    return host_->ReceiveAll(500);
  }

  // Declared first so that it is destroyed last, after the socket and the simulators that use its
  // namespaces.
  NetNamespacePair network_;
  std::unique_ptr<SimProcess> printer1_, printer2_;
  std::unique_ptr<Udp> host_;
};

TEST_F(DiscoveryTest, EveryPrinterAnswersASearchOfEitherFamily) {
  const auto answers = SearchA();
  ASSERT_EQ(answers.size(), 2u);
  const auto& first = answers.at(kMac1);
  EXPECT_EQ(ToHex(Slice(first, 0, 6)), "45 50 53 4F 4E 71");  // "EPSON" 'q'
  EXPECT_EQ(ToHex(Slice(first, 6, 4)), "03 00 00 01");        // the request code echoed
  EXPECT_EQ(NameOf(first), "Counter left");
  EXPECT_EQ(ToHex(Slice(first, 22, 4)), "C6 33 64 02");  // --ip
  EXPECT_EQ(NameOf(answers.at(kMac2)), "Kitchen");

  std::string from;
  ASSERT_TRUE(host_->SendTo(kSearchB, kBroadcast, 22222));
  std::map<std::vector<uint8_t>, std::vector<uint8_t>> familyB;
  std::vector<uint8_t> answer;
  // Each answer starts a new 500 ms wait, so the loop ends after half a second of silence.
  while (host_->Receive(answer, 500, &from)) {
    // Both printers answer from the namespace's one address, so the sender cannot tell them apart;
    // the MAC at byte 78 does.
    EXPECT_EQ(from, "198.51.100.2:22222");
    ASSERT_EQ(answer.size(), 302u);
    EXPECT_EQ(std::string(answer.begin(), answer.begin() + 8), "STR_BCAS");
    EXPECT_EQ(answer[8], 0x54);
    familyB[Slice(answer, 78, 6)] = answer;
  }
  EXPECT_EQ(familyB.size(), 2u);
  EXPECT_EQ(familyB.count(kMac1), 1u);
  EXPECT_EQ(familyB.count(kMac2), 1u);
}

TEST_F(DiscoveryTest, OnlyTheAddressedPrinterTakesASetting) {
  // A new name for the first printer.
  auto answers = Setting(SetName(kMac1, "Front desk"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].size(), 148u);
  // Type 's' answers 'S', then come the echoed code, two zeros and the payload length: 0x86 is
  // 134, which with the header makes 148 bytes.
  EXPECT_EQ(ToHex(Slice(answers[0], 5, 9)), "73 03 00 00 00 00 00 00 86");
  EXPECT_EQ(Slice(answers[0], 14, 6), kMac1);
  EXPECT_EQ(printer1_->OutputAfter("set-name "), "Front desk");
  EXPECT_EQ(SearchA().at(kMac1).size(), 184u);
  EXPECT_EQ(NameOf(SearchA().at(kMac1)), "Front desk");
  // The other printer heard the same broadcast and must still have its old name.
  EXPECT_EQ(NameOf(SearchA().at(kMac2)), "Kitchen");

  // A fixed address for the second.
  answers = Setting(SetAddress(kMac2, true, {198, 51, 100, 77, 255, 255, 255, 0, 198, 51, 100, 1}));
  ASSERT_EQ(answers.size(), 1u);
  // The answer's payload is 0x17, or 23 bytes, two more than the request's 21.
  EXPECT_EQ(answers[0].size(), 37u);
  EXPECT_EQ(ToHex(Slice(answers[0], 5, 9)), "73 00 00 00 10 00 00 00 17");
  EXPECT_EQ(Slice(answers[0], 15, 6), kMac2);
  EXPECT_EQ(printer2_->OutputAfter("set-ip "),
            "198.51.100.77 mask 255.255.255.0 gateway 198.51.100.1 mode 0x000C");
  // The last byte 0x4D is 77: searches now report the new address.
  EXPECT_EQ(ToHex(Slice(SearchA().at(kMac2), 22, 4)), "C6 33 64 4D");

  // The first printer confirms.
  answers = Setting(Confirm(kMac1));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].size(), 25u);
  EXPECT_EQ(ToHex(Slice(answers[0], 5, 9)), "73 00 00 01 00 00 00 00 0B");
  EXPECT_EQ(Slice(answers[0], 14, 6), kMac1);
  EXPECT_TRUE(printer1_->WaitForOutput("confirm", 1000));

  // None of it reached the printer it was not meant for, and a MAC of no printer gets nothing.
  EXPECT_TRUE(Setting(SetName({0x64, 0xEB, 0x8C, 0x2A, 0x2A, 0xAC}, "nobody")).empty());
  EXPECT_FALSE(printer2_->WaitForOutput("set-name ", 100));
  EXPECT_FALSE(printer2_->WaitForOutput("confirm", 100));
  EXPECT_FALSE(printer1_->WaitForOutput("set-ip ", 100));
}

TEST_F(DiscoveryTest, MalformedRequestsGetNoAnswer) {
  auto shortName = SetName(kMac1, "cut");
  // The lost byte is only padding after the name, but the header still announces 134 bytes and 133
  // follow.
  shortName.pop_back();
  auto wrongLength = Confirm(kMac1);
  // Announces 12 payload bytes where 11 are sent, the opposite mismatch to the one above.
  wrongLength[13] = 0x0C;
  auto wrongMagic = kSearchA;
  wrongMagic[0] = 'e';
  for (const auto& request : {shortName, wrongLength, wrongMagic}) {
    EXPECT_TRUE(Setting(request).empty()) << ToHex(request);
  }
  EXPECT_FALSE(printer1_->WaitForOutput("set-name ", 100));
  EXPECT_FALSE(printer1_->WaitForOutput("confirm", 100));
}

}  // namespace
}  // namespace zorvane
