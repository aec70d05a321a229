// The updater's discovery thread inside a namespace pair.
#include "NetPrinterDiscoverThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "support/NetNamespace.h"
#include "support/PollUntil.h"
#include "support/PrinterResponders.h"
#include "support/QtPrintTo.h"
#include "support/TimeScale.h"

namespace zorvane::test {
namespace {

// Written from the thread that emits the signals and read by the test, hence the lock for texts
// and the atomic for finished.
struct Signals {
  std::mutex mutex;
  QStringList texts;
  std::atomic<bool> finished{false};
};

class DiscoverThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(net_.Ok()) << net_.Error(); }

  // Starts the thread from inside the host namespace: its search, and the threads that
  // search starts, inherit that namespace.
  void Start(NetPrinterDiscoverThread& thread, Signals& seen) {
    // With no receiver object the lambda runs directly on the emitting thread: no event loop is
    // needed here, but the lock is.
    QObject::connect(
        &thread, &NetPrinterDiscoverThread::netPrinterDiscovered,
        [&seen](const QString& local, const QString& mac, const QString& ip, const QString& name) {
          std::lock_guard<std::mutex> lock(seen.mutex);
          seen.texts << QStringList{local, mac, ip, name}.join(' ');
        });
    QObject::connect(&thread, &QThread::finished, [&seen] { seen.finished = true; });
    thread.setStopFlag(0);
    ASSERT_TRUE(net_.RunIn(net_.HostNamespace(), [&] { thread.start(); }));
  }

  NetNamespacePair net_;
};

SimulatedNetPrinter OnePrinter() {
  SimulatedNetPrinter printer;
  printer.address = NetNamespacePair::kPrinterAddress;
  printer.mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  printer.name = "Kitchen";
  return printer;
}

TEST_F(DiscoverThreadTest, EveryAnswerBecomesASignalAndTheStopFlagEndsTheSearch) {
  DiscoveryResponder responder({OnePrinter()});
  bool joined = false;
  std::thread side = net_.StartIn(
      net_.PrinterNamespace(), [&] { responder.Serve(); }, &joined);
  ASSERT_TRUE(joined);
  EXPECT_TRUE(responder.WaitServing()) << responder.Error();
  NetPrinterDiscoverThread thread;
  Signals seen;
  Start(thread, seen);
  // Two rounds' answers, then the stop.
  EXPECT_TRUE(PollUntil([&] {
    // The search is still running and may append while this looks.
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.texts.size() >= 2;
  }));
  // Started after the answers have come, so that it times the stop alone.
  QElapsedTimer timer;
  timer.start();
  thread.setStopFlag(1);
  ASSERT_TRUE(thread.wait(10000));
  EXPECT_LT(timer.elapsed(), SlackMs(800)) << "the search has a 3 s limit; the stop ends it";
  EXPECT_TRUE(seen.finished);
  responder.Stop();
  // join waits for Serve to return, so Stop comes first; destroying a std::thread that is still
  // joinable would end the process.
  side.join();
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_GE(seen.texts.size(), 2) << "one signal per answer, every round";
  ASSERT_FALSE(seen.texts.isEmpty());
  // The signal's arguments joined by spaces: local address, MAC, printer address, name. The last
  // three come from OnePrinter.
  EXPECT_EQ(seen.texts.first(), "198.51.100.1 00-11-22-AA-BB-CC 198.51.100.2 Kitchen");
  // The rounds' equal texts shrink to one; an answer that differed in any part would leave a
  // second.
  seen.texts.removeDuplicates();
  EXPECT_EQ(seen.texts.size(), 1) << "the same printer every time";
}

TEST_F(DiscoverThreadTest, WithoutPrintersTheSearchEndsAtItsLimitWithoutSignals) {
  // The 1000 is the search limit in milliseconds; the check below accepts 950 and more, and wait
  // gives up after 5000.
  NetPrinterDiscoverThread thread(nullptr, 1000);
  Signals seen;
  // Started before the thread, so the measured time cannot be shorter than the search itself.
  QElapsedTimer timer;
  timer.start();
  Start(thread, seen);
  ASSERT_TRUE(thread.wait(5000));
  EXPECT_GE(timer.elapsed(), 950);
  EXPECT_TRUE(seen.finished);
  EXPECT_TRUE(seen.texts.isEmpty());
}

}  // namespace
}  // namespace zorvane::test
