// RB_Port_EnumNetPrinter inside a namespace pair, against printers written in the test.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "net/NetFixture.h"
#include "support/NetNamespace.h"
#include "support/PollUntil.h"
#include "support/PrinterResponders.h"
#include "support/TimeScale.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

using Clock = std::chrono::steady_clock;
using Found = std::tuple<std::string, std::string, std::string, std::string>;

// What the search reported. A printer answers again in every cycle, so `distinct` folds equal
// reports together while `calls` counts them all. The tests read both without the lock, after the
// search has returned.
struct Collected {
  std::mutex mutex;
  std::set<Found> distinct;
  int calls = 0;
};

// The callback handed to the search, with a `Collected` as its `data`. It copies the four texts
// into strings, so the pointers are needed only during the call.
void Collect(const char* local, const char* mac, const char* ip, const char* name, void* data) {
  auto* collected = static_cast<Collected*>(data);
  std::lock_guard<std::mutex> lock(collected->mutex);
  collected->distinct.emplace(local, mac, ip, name);
  ++collected->calls;
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(net_.Ok()) << net_.Error();
    ASSERT_TRUE(net_.Ip(net_.PrinterNamespace(),
                        {"addr", "add", "198.51.100.3/24", "dev", net_.PrinterDevice()}))
        << "cannot give the printer side a second address";
  }

  // Runs the search in the host namespace while `printers` answer; returns how long it took.
  double Search(const std::vector<SimulatedNetPrinter>& printers, uint32_t timeoutMs,
                Collected& collected, const int32_t* cancel = nullptr, int* requests = nullptr) {
    DiscoveryResponder responder(printers);
    PrinterSide side(
        net_, [&] { return responder.Serve(); }, [&] { responder.Stop(); });
    EXPECT_TRUE(side.Joined()) << "cannot enter the printer namespace";
    EXPECT_TRUE(responder.WaitServing()) << responder.Error();
    double took = 0;
    EXPECT_TRUE(net_.RunIn(net_.HostNamespace(), [&] {
      const auto start = Clock::now();
      RB_Port_EnumNetPrinter(timeoutMs, cancel, &Collect, &collected);
      took = std::chrono::duration<double>(Clock::now() - start).count();
    }));
    EXPECT_TRUE(side.Finish()) << responder.Error();
    if (requests != nullptr) *requests = responder.Requests();
    return took;
  }

  NetNamespacePair net_;
};

// Printers differ in the last MAC byte, which lets a failed comparison show which of them was
// reported.
SimulatedNetPrinter Printer(const std::string& address, uint8_t last, const std::string& name) {
  SimulatedNetPrinter printer;
  printer.address = address;
  printer.mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, last};
  printer.name = name;
  return printer;
}

// The answer goes out by broadcast instead of straight to the asking host. The report must still
// name the host's own address first and the printer's sender address third.
TEST_F(DiscoveryTest, HearsAPrinterThatAnswersByBroadcast) {
  SimulatedNetPrinter far = Printer("198.51.100.3", 0x0E, "Far away");
  far.answersByBroadcast = true;
  Collected collected;
  Search({far}, 1000, collected);
  const std::set<Found> expected = {
      {"198.51.100.1", "00-11-22-AA-BB-0E", "198.51.100.3", "Far away"}};
  EXPECT_EQ(collected.distinct, expected);
}

TEST_F(DiscoveryTest, FindsTwoPrintersWithMacAddressAndName) {
  SimulatedNetPrinter second = Printer("198.51.100.3", 0x0C, std::string(128, 'N'));
  Collected collected;
  const double took = Search({Printer("198.51.100.2", 0xCD, "Counter 1"), second}, 1000, collected);
  const std::set<Found> expected = {
      {"198.51.100.1", "00-11-22-AA-BB-CD", "198.51.100.2", "Counter 1"},
      // a name field without a zero byte: its 128 bytes, nothing past the datagram
      {"198.51.100.1", "00-11-22-AA-BB-0C", "198.51.100.3", std::string(128, 'N')},
  };
  EXPECT_EQ(collected.distinct, expected);
  EXPECT_GE(collected.calls, 4) << "answers in every cycle are reported every cycle";
  // 1000 ms: one whole second, so one to two seconds of searching.
  EXPECT_GE(took, 0.95);
  EXPECT_LE(took, 2.0 + SlackSeconds(0.8));
}

TEST_F(DiscoveryTest, AnEmptyNameReportsTheAddressAndFamilyBAnswersAreFound) {
  SimulatedNetPrinter a = Printer("198.51.100.2", 0x01, "");
  SimulatedNetPrinter b = Printer("198.51.100.3", 0x02, "ignored");
  // With no family A answer, whatever is found of `b` comes from family B. Its name "ignored" must
  // not turn up: the address is reported in its place, as it is for the empty name of `a`.
  b.familyAAnswerLength = 0;
  b.familyBAnswerLength = 302;
  Collected collected;
  Search({a, b}, 0, collected);
  const std::set<Found> expected = {
      {"198.51.100.1", "00-11-22-AA-BB-01", "198.51.100.2", "198.51.100.2"},
      {"198.51.100.1", "00-11-22-AA-BB-02", "198.51.100.3", "198.51.100.3"},
  };
  EXPECT_EQ(collected.distinct, expected);
}

// Every bad answer has a different MAC from the good one, and the whole set is compared, so a
// single one let through fails the test.
TEST_F(DiscoveryTest, MalformedAnswersAreIgnored) {
  std::vector<SimulatedNetPrinter> printers;
  // One byte less and one byte more than the valid 184, then a very short and a very long answer.
  // The cast keeps the low byte as the MAC's end, so 183 gives B7 and 4000 gives A0, which names
  // the length that slipped through.
  for (const size_t length : {183u, 185u, 14u, 4000u}) {
    SimulatedNetPrinter bad = Printer("198.51.100.3", static_cast<uint8_t>(length), "bad");
    bad.familyAAnswerLength = length;
    printers.push_back(bad);
  }
  SimulatedNetPrinter query = Printer("198.51.100.3", 0x51, "bad");
  query.familyAType = 0x51;  // a query, not an answer
  printers.push_back(query);
  for (const size_t length : {301u, 303u}) {
    SimulatedNetPrinter bad = Printer("198.51.100.3", 0xB0, "bad");
    bad.familyAAnswerLength = 0;
    bad.familyBAnswerLength = length;
    printers.push_back(bad);
  }
  // The length of 302 is right here, so only the content of byte 8 can cause the refusal.
  SimulatedNetPrinter wrongByte = Printer("198.51.100.3", 0xB1, "bad");
  wrongByte.familyAAnswerLength = 0;
  wrongByte.familyBAnswerLength = 302;
  wrongByte.familyBByte8 = 0x55;
  printers.push_back(wrongByte);
  printers.push_back(Printer("198.51.100.2", 0x77, "good"));  // shows the search worked

  Collected collected;
  Search(printers, 0, collected);
  const std::set<Found> expected = {{"198.51.100.1", "00-11-22-AA-BB-77", "198.51.100.2", "good"}};
  EXPECT_EQ(collected.distinct, expected);
}

TEST_F(DiscoveryTest, ACancelEndsTheSearchWithinTensOfMilliseconds) {
  int32_t cancel = 0;
  Clock::time_point cancelledAt;
  Collected collected;
  DiscoveryResponder responder({Printer("198.51.100.2", 0x10, "p")});
  PrinterSide side(
      net_, [&] { return responder.Serve(); }, [&] { responder.Stop(); });
  EXPECT_TRUE(responder.WaitServing()) << responder.Error();
  // Cancels once the printer's first answer came, in the wait after that cycle's broadcast.
  std::thread canceller([&] {
    PollUntil([&] {
      std::lock_guard<std::mutex> lock(collected.mutex);
      return collected.calls > 0;
    });
    cancelledAt = Clock::now();
    __atomic_store_n(&cancel, 1, __ATOMIC_RELEASE);
  });
  Clock::time_point endedAt;
  ASSERT_TRUE(net_.RunIn(net_.HostNamespace(), [&] {
    RB_Port_EnumNetPrinter(30000, &cancel, &Collect, &collected);
    endedAt = Clock::now();
  }));
  canceller.join();
  EXPECT_TRUE(side.Finish());
  const double afterCancel = std::chrono::duration<double>(endedAt - cancelledAt).count();
  EXPECT_GE(afterCancel, 0.0);
  // About 5 ms to see the value and 50 ms to stop the receive threads.
  EXPECT_LE(afterCancel, 0.055 + SlackSeconds(0.045)) << "the search went on after the cancel";
  EXPECT_FALSE(collected.distinct.empty());
}

TEST_F(DiscoveryTest, ACancelledValueBeforeTheStartSendsNothing) {
  const int32_t cancel = 1;
  Collected collected;
  int requests = -1;
  const double took =
      Search({Printer("198.51.100.2", 0x10, "p")}, 3000, collected, &cancel, &requests);
  EXPECT_EQ(requests, 0);
  EXPECT_LT(took, SlackSeconds(0.5)) << "ends at once, not at its 3 s limit";
  EXPECT_TRUE(collected.distinct.empty());
}

TEST_F(DiscoveryTest, TimeoutZeroStillSearchesOneCycle) {
  Collected collected;
  int requests = 0;
  const double took =
      Search({Printer("198.51.100.2", 0x10, "p")}, 0, collected, nullptr, &requests);
  EXPECT_GE(requests, 1);
  EXPECT_EQ(collected.distinct.size(), 1u);
  EXPECT_LE(took, 1.0 + SlackSeconds(0.6));  // within the first whole second
}

}  // namespace
}  // namespace zorvane::test

namespace zorvane::test {
namespace {

TEST_F(DiscoveryTest, AHostWithoutAddressesSearchesFromTheUnspecifiedAddress) {
  ASSERT_TRUE(
      net_.Ip(net_.HostNamespace(), {"addr", "del", "198.51.100.1/24", "dev", net_.HostDevice()}));
  // The answers still need a way back: an address outside the interface list (loopback's
  // device) as the sender, and routes to the printer's link and for the broadcast.
  ASSERT_TRUE(net_.Ip(net_.HostNamespace(), {"addr", "add", "198.51.100.1/32", "dev", "lo"}));
  ASSERT_TRUE(
      net_.Ip(net_.HostNamespace(), {"route", "add", "198.51.100.0/24", "dev", net_.HostDevice()}));
  // `replace` works whether or not such a route exists, while `add` would fail on an existing one.
  ASSERT_TRUE(net_.Ip(net_.HostNamespace(),
                      {"route", "replace", "255.255.255.255/32", "dev", net_.HostDevice()}));
  Collected collected;
  Search({Printer("198.51.100.2", 0x42, "solo")}, 0, collected);
  // `begin()` of an empty set must not be dereferenced, so the test ends here if nothing was
  // found.
  ASSERT_FALSE(collected.distinct.empty());
  EXPECT_EQ(std::get<0>(*collected.distinct.begin()), "0.0.0.0");
}

}  // namespace
}  // namespace zorvane::test
