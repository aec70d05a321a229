// Serial handles through the exported interface, over real pseudo-terminals: opening with
// events, bytes both ways, the baud rate, the automatic close when the printer goes away, and
// closes that race with reads, writes and the port's own reader. Also run under ThreadSanitizer.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "io/KTComIO.h"
#include "support/DebugCapture.h"
#include "support/EventRecorder.h"
#include "support/Pty.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/TimeScale.h"
#include "util/background_threads.h"

namespace zorvane {
namespace {

using test::EventRecorder;
using test::Pty;
using test::ReadLineSettings;

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Waits until the process runs `threads` threads again (a thread that has finished its work
// still takes a moment to be gone).
bool ThreadsBackTo(int threads) {
  // 500 polls of 10 ms give a leftover thread about five seconds to go. The test is for at most
  // `threads`, since a thread counted in the baseline may itself have ended meanwhile.
  for (int i = 0; i < 500; ++i) {
    if (test::ThreadCount() <= threads) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The zeros after the 8 data bits are parity and stop bits; flow control and status-report mode
// come last in the call.
RB_HANDLE OpenSerial(const Pty& pty, int32_t flow = 0, int32_t statusReportMode = 0) {
  return RB_Port_OpenCom(pty.SlaveName().c_str(), 115200, 8, 0, 0, flow, statusReportMode);
}

// Compares the number of registered handles before and after each test. A test must therefore
// close what it opened or see it close by itself; a handle left over fails the test in TearDown
// after about five seconds of polling.
class SerialHandleTest : public ::testing::Test {
 protected:
  // A baseline instead of zero, so that handles already registered in the process do not count
  // against the test.
  void SetUp() override { registered = KTHandleRegistry::Instance().Count(); }
  void TearDown() override {
    background::WaitIdle();
    // A reader thread that raised the last received event may still hold its reference for a
    // moment after the handle was closed (the handle then goes on a thread of its own).
    for (int i = 0; i < 500 && KTHandleRegistry::Instance().Count() != registered; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The polling above may have ended because a last reference was just dropped; this second wait
    // lets the thread that destroys the handle finish before the next test starts.
    background::WaitIdle();
    EXPECT_EQ(KTHandleRegistry::Instance().Count(), registered);
  }
  int registered = 0;
};

TEST_F(SerialHandleTest, BytesTravelBothWays) {
  // Declared ahead of the open, so that the recorder is in place when the opened event is raised.
  EventRecorder recorder;
  Pty pty;
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(recorder.WaitFor("opened"));
  EXPECT_EQ(recorder.Events("opened")[0].handle, h);
  EXPECT_EQ(recorder.Events("opened")[0].name, pty.SlaveName());
  EXPECT_EQ(RB_Port_IsOpened(h), 1);

  // Eight bytes: ESC, '@', the five letters and the newline.
  EXPECT_EQ(RB_Port_Write(h, "\x1b@Hello\n", 8, 1000), 8);
  EXPECT_EQ(Text(pty.Receive(8)), "\x1b@Hello\n");

  pty.Send("status");
  char buffer[16] = {};
  EXPECT_EQ(RB_Port_Read(h, buffer, 6, 5000), 6);
  EXPECT_EQ(std::string(buffer, 6), "status");
  ASSERT_TRUE(recorder.WaitFor("received"));
  EXPECT_EQ(recorder.Events("written").size(), 1u);

  EXPECT_EQ(RB_Port_Close(h), 1);
  EXPECT_TRUE(recorder.WaitFor("closed"));
  // The first close took the handle out of use, so a second one reports 0 and does no harm to the
  // caller.
  EXPECT_EQ(RB_Port_Close(h), 0);
}

TEST_F(SerialHandleTest, TheRingHolds16383BytesOfWhatArrives) {
  EventRecorder recorder;
  Pty pty;
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  // 3617 bytes more than the 16383 that the ring holds.
  std::vector<uint8_t> sent(20000);
  for (size_t i = 0; i < sent.size(); ++i)
    sent[i] = static_cast<uint8_t>('a' + i % 26);
  ASSERT_EQ(pty.Send(sent), sent.size());
  // Every byte reaches the received event; the ring keeps what fits.
  for (int i = 0; i < 500; ++i) {
    const auto events = recorder.Events("received");  // one snapshot for the count and the wait
    // The reader may cut the stream into events of any size, so the test adds up their bytes and
    // does not count on a number of events.
    size_t total = 0;
    for (const auto& event : events)
      total += event.data.size();
    if (total == sent.size()) break;
    // Waits for one event more than the snapshot held. An event that came in after the snapshot
    // satisfies this at once, so it cannot be missed.
    ASSERT_TRUE(recorder.WaitFor("received", events.size() + 1, 5000));
  }
  EXPECT_EQ(RB_Port_Available(h), 16383);
  std::vector<char> buffer(20000);
  // With a time-out of 0 the read hands over what the ring holds and does not wait for the rest of
  // the 20000 bytes asked for.
  EXPECT_EQ(RB_Port_Read(h, buffer.data(), 20000, 0), 16383);
  // The last byte kept must be the one sent at that position: 16382 % 26 is 2, a 'c'. A ring that
  // dropped old bytes in favour of new ones would end with sent[19999], an 'f'.
  EXPECT_EQ(buffer[16382], static_cast<char>(sent[16382]));
  RB_Port_Close(h);
}

TEST_F(SerialHandleTest, TheOpenRecordsItsArgumentsAndTheFlowControlUsed) {
  Pty pty;
  RB_HANDLE h = RB_Port_OpenCom(pty.SlaveName().c_str(), 38400, 7, 2, 2, 1, 0);
  ASSERT_NE(h, nullptr);
  {
    // The reference lives in a block of its own, so that it is released before the handle is
    // closed below.
    HandleRef handle(h);
    ASSERT_TRUE(handle);
    const KTIOPortConfiguration& config = handle->Configuration();
    EXPECT_EQ(config.portType, kPortTypeSerial);
    EXPECT_EQ(std::string(config.serialPortName), pty.SlaveName());
    EXPECT_EQ(config.baudrate, 38400);
    EXPECT_EQ(config.dataBits, 7);
    EXPECT_EQ(config.parity, 2);
    EXPECT_EQ(config.stopBits, 2);
    EXPECT_EQ(config.flowControl, 1);
    EXPECT_FALSE(handle->InStatusReportMode());
  }
  // Both ends of a pseudo-terminal share one set of line settings, so the master shows what the
  // open applied to the slave: flow control 1 has switched IXON on.
  EXPECT_NE(ReadLineSettings(pty.Master()).iflag & IXON, 0u);
  RB_Port_Close(h);
}

TEST_F(SerialHandleTest, StatusReportModeOpensWithoutFlowControl) {
  test::SimProcess printer;  // answers the status-report handshake
  ASSERT_TRUE(printer.Ready());
  // Asks for XON/XOFF and status-report mode together; the mode wins, and the configuration
  // records flow control 0.
  RB_HANDLE h = RB_Port_OpenCom(printer.Link().c_str(), 9600, 8, 0, 0, kComFlowXonXoff, 1);
  ASSERT_NE(h, nullptr) << printer.Log();
  {
    HandleRef handle(h);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Configuration().flowControl, 0);
    EXPECT_TRUE(handle->InStatusReportMode());
  }
  RB_Port_Close(h);
}

TEST_F(SerialHandleTest, AFailedOpenAnnouncesTheNameWithoutAHandle) {
  EventRecorder recorder;
  EXPECT_EQ(RB_Port_OpenCom("/dev/null", 9600, 8, 0, 0, 0, 0), nullptr);
  ASSERT_TRUE(recorder.WaitFor("openFailed"));
  // Without a handle, the name is what tells a listener which open failed.
  EXPECT_EQ(recorder.Events("openFailed")[0].handle, nullptr);
  EXPECT_EQ(recorder.Events("openFailed")[0].name, "/dev/null");
  EXPECT_EQ(RB_Port_OpenCom(nullptr, 9600, 8, 0, 0, 0, 0), nullptr);
}

TEST_F(SerialHandleTest, SetComBaudrateWorksOnSerialHandlesOnly) {
  Pty pty;
  RB_HANDLE serial = RB_Port_OpenCom(pty.SlaveName().c_str(), 9600, 8, 1, 0, 2, 0);
  ASSERT_NE(serial, nullptr);
  // The speed bits are masked out, so the later comparison covers the remaining control flags.
  // Changing the baud rate must leave them as the open set them, here with parity 1 and flow
  // control 2.
  const uint32_t flags = ReadLineSettings(pty.Master()).cflag & ~(CBAUD | CIBAUD);
  EXPECT_EQ(RB_Port_SetComBaudrate(serial, 230400), 1);
  EXPECT_EQ(ReadLineSettings(pty.Master()).ospeed, 230400u);
  EXPECT_EQ(ReadLineSettings(pty.Master()).cflag & ~(CBAUD | CIBAUD), flags);
  EXPECT_EQ(RB_Port_SetComBaudrate(serial, -1), 0);

  test::TempDir dir;
  RB_HANDLE file = RB_Port_OpenFile(dir.File("out").c_str());
  ASSERT_NE(file, nullptr);
  // The file handle is open and valid, but has no baud rate to set.
  EXPECT_EQ(RB_Port_SetComBaudrate(file, 9600), 0);
  EXPECT_EQ(RB_Port_SetComBaudrate(nullptr, 9600), 0);

  RB_Port_Close(file);
  RB_Port_Close(serial);
  EXPECT_EQ(RB_Port_SetComBaudrate(serial, 9600), 0);
}

TEST_F(SerialHandleTest, APrinterThatGoesAwayClosesTheHandleByItself) {
  EventRecorder recorder;
  Pty pty;
  // Background threads still running from earlier work would raise the baseline, and a thread
  // leaked by this test could then hide behind it.
  background::WaitIdle();
  const int threads = test::SettledThreadCount();
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), registered + 1);

  // Nobody calls RB_Port_Close here: losing the master end is what makes the port close itself.
  pty.CloseMaster();
  ASSERT_TRUE(recorder.WaitFor("closed"));
  EXPECT_EQ(recorder.Events("closed")[0].handle, h);
  background::WaitIdle();
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), registered);
  EXPECT_EQ(RB_Port_IsOpened(h), 0);
  EXPECT_EQ(RB_Port_Write(h, "x", 1, 100), -1);
  // The automatic close has already done the work, so an explicit one finds nothing to close.
  EXPECT_EQ(RB_Port_Close(h), 0);
  EXPECT_TRUE(ThreadsBackTo(threads));  // no reader or close thread left behind
}

TEST_F(SerialHandleTest, AWriterBlockedOnAVanishedPrinterIsReleased) {
  EventRecorder recorder;
  Pty pty;
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  // Nobody reads the master, and 100000 bytes are more than the terminal buffers, so the write
  // blocks. Its time-out of 600000 ms is ten minutes: a prompt return must come from the hang-up.
  std::vector<uint8_t> data(100000, 'w');
  std::atomic<int32_t> written{-2};
  std::thread writer([&] { written = RB_Port_Write(h, data.data(), 100000, 600000); });
  pollfd p{pty.Master(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);  // the writer has begun
  pty.CloseMaster();
  writer.join();
  // The call reports failure although some bytes had already reached the master. The initial -2
  // would mean that no result was stored.
  EXPECT_EQ(written, -1);
  ASSERT_TRUE(recorder.WaitFor("closed"));
}

TEST_F(SerialHandleTest, ClosingWhileAnotherThreadWritesEndsTheWrite) {
  test::DebugCapture debug;
  Pty pty;
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  std::vector<uint8_t> data(100000, 'w');
  std::atomic<int32_t> written{-2};
  std::thread writer([&] { written = RB_Port_Write(h, data.data(), 100000, 600000); });
  pollfd p{pty.Master(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  // Measured from before the close until the writer has returned, so a slow close counts as well
  // as a slow release of the writer.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RB_Port_Close(h), 1);
  writer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Slack(std::chrono::seconds(5)));
  EXPECT_EQ(written, -1);
  // The debug line shows which way the write ended: through the close, not through its time-out.
  EXPECT_TRUE(debug.Contains("Write exit on closed\r\n"));
}

TEST_F(SerialHandleTest, ClosingWhileAnotherThreadReadsEndsTheRead) {
  Pty pty;
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  std::atomic<int32_t> read{-2};
  std::atomic<bool> started{false};
  std::thread reader([&] {
    char buffer[4];
    started = true;
    read = RB_Port_Read(h, buffer, 4, 600000);
  });
  while (!started)
    std::this_thread::yield();
  EXPECT_EQ(RB_Port_Close(h), 1);
  reader.join();
  // `started` is set just before the read, so the close may come first or may catch the read
  // waiting. Both 0 and -1 are therefore accepted; a positive count is not, as nothing was sent.
  EXPECT_LE(read, 0);
}

// A received-event handler that closes the handle it was raised for, on the port's own reader
// thread: the close must not wait for that thread, and the handle's destruction (when the last
// reference goes on that thread) must happen elsewhere.
std::atomic<RB_HANDLE> gClosingHandle{nullptr};
// Sum of what the closes made inside the handler returned; a close that finds the handle already
// closed adds 0.
std::atomic<int> gCloseResults{0};

// The handler is registered without naming a port, so it compares handles to act on the intended
// one.
void CloseFromHandler(RB_HANDLE handle, const uint8_t*, int32_t, void*) {
  if (handle == gClosingHandle.load()) gCloseResults += RB_Port_Close(handle);
}

TEST_F(SerialHandleTest, AReceivedHandlerMayCloseItsOwnHandle) {
  gCloseResults = 0;
  EventRecorder recorder;
  ASSERT_EQ(RB_Port_AddOnPortReceivedEvent(&CloseFromHandler, nullptr), 1);
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    Pty pty;
    RB_HANDLE h = OpenSerial(pty);
    ASSERT_NE(h, nullptr);
    // Must be set before the byte is sent. Otherwise the handler could run first, ignore the event
    // and leave the port open.
    gClosingHandle = h;
    pty.Send("x");
    // The recorder keeps its events across the rounds, so the third round, for example, waits for
    // three closed events.
    ASSERT_TRUE(recorder.WaitFor("closed", static_cast<size_t>(round + 1)));
    background::WaitIdle();
    EXPECT_EQ(RB_Port_IsOpened(h), 0);
  }
  RB_Port_RemoveOnPortReceivedEvent(&CloseFromHandler);
  // Each round contributes exactly one successful close, 8 in total.
  EXPECT_EQ(gCloseResults, kRounds);
}

TEST_F(SerialHandleTest, ManyThreadsTalkThroughOneHandleWhileItCloses) {
  Pty pty;
  RB_HANDLE h = OpenSerial(pty);
  ASSERT_NE(h, nullptr);
  std::atomic<bool> stop{false};
  // The printer echoes everything back.
  std::thread echo([&] {
    while (!stop) {
      // The short wait of 20 ms lets the loop notice `stop` soon when nothing arrives.
      const std::vector<uint8_t> chunk = pty.Receive(4096, 20);
      if (!chunk.empty()) pty.Send(chunk, 1000);
    }
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t) {
    callers.emplace_back([&] {
      char buffer[64];
      while (!stop) {
        // The results are ignored on purpose: depending on when the close comes, these calls may
        // succeed or fail. What counts is that they return and do not race.
        RB_Port_Write(h, "0123456789", 10, 1000);
        RB_Port_Read(h, buffer, 64, 5);
        RB_Port_Available(h);
        RB_Port_SetComBaudrate(h, 57600);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the calls overlap a while
  EXPECT_EQ(RB_Port_Close(h), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // and go on on the closed handle
  stop = true;
  for (auto& caller : callers)
    caller.join();
  // The echo thread is joined after the callers, since it drains the master while their last calls
  // finish.
  echo.join();
  EXPECT_EQ(RB_Port_Write(h, "x", 1, 0), -1);
}

}  // namespace
}  // namespace zorvane
