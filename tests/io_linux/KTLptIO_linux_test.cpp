// The parallel port: write-only, opened once by its exact name, no reader. A pty or a plain
// file stands in for the printer device.
#include "io/linux/KTLptIO_linux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "support/EventRecorder.h"
#include "support/Pty.h"
#include "support/TempDir.h"
#include "util/background_threads.h"

namespace zorvane {
namespace {

using test::Pty;

// Drives a parallel port directly as a KTLptIO_linux object and then through the exported RB_Port
// calls. The direct tests check that written bytes pass through, that the read calls are refused
// and that a name is tried just as given; the handle tests check the recorded configuration, the
// events raised and that no input arrives. The handle tests end by waiting for background work, so
// that a late event does not reach another test's recorder.
TEST(KTLptIOLinuxTest, WritesWorkAndReadsAreRefused) {
  Pty pty;
  const int threads = test::SettledThreadCount();
  KTLptIO_linux port;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
  // The baseline was taken before the port was built, so a reader started by Open would show up as
  // one thread more.
  EXPECT_EQ(test::ThreadCount(), threads);  // no reader
  EXPECT_TRUE(port.IsReadBlocked());
  EXPECT_TRUE(port.IsReadCancel());

  const uint8_t data[] = {0x1b, 0x40, 'A'};
  EXPECT_EQ(port.Write(data, 3, 1000), 3);
  EXPECT_EQ(pty.Receive(3), std::vector<uint8_t>(data, data + 3));

  // Input is sent first, so that -1 from the reads means refusal and not merely that nothing had
  // arrived.
  pty.Send("ignored");
  uint8_t buffer[8];
  EXPECT_EQ(port.Read(buffer, 8, 100), -1);
  EXPECT_EQ(port.ReadBuffered(buffer, 8, 100), -1);
  EXPECT_EQ(port.ReadWithTimeout(buffer, 8, 100), -1);
  port.Close();
  EXPECT_EQ(port.Write(data, 3, 1000), -1);
}

TEST(KTLptIOLinuxTest, TheNameIsUsedExactlyAndTriedOnce) {
  Pty pty;
  KTLptIO_linux port;
  // Cuts off the five characters of "/dev/": "/dev/pts/3" becomes "pts/3".
  const std::string shortName = pty.SlaveName().substr(std::string("/dev/").size());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.Open(shortName.c_str()));  // no "/dev/" is added
  EXPECT_FALSE(port.Open("/dev/zorvane-no-such-lp"));
  EXPECT_FALSE(port.Open(""));
  EXPECT_FALSE(port.Open(static_cast<const char*>(nullptr)));
  // One attempt each: nothing like the serial port's retries.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_FALSE(port.IsOpened());
}

TEST(KTLptIOLinuxTest, AParallelHandleWritesAndNeverDeliversInput) {
  test::EventRecorder recorder;
  test::TempDir dir;
  const std::string path = dir.File("lp0");
  test::WriteWholeFile(path, "");
  RB_HANDLE h = RB_Port_OpenLpt(path.c_str());
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(recorder.WaitFor("opened"));
  {
    // The inner scope gives the reference back before the handle is closed below.
    HandleRef handle(h);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Configuration().portType, kPortTypeParallel);
    EXPECT_EQ(std::string(handle->Configuration().parallelPortName), path);
  }
  EXPECT_EQ(RB_Port_Write(h, "print", 5, 1000), 5);
  char buffer[4];
  // Through a handle the read yields 0 bytes, whereas the port object itself answers -1.
  EXPECT_EQ(RB_Port_Read(h, buffer, 4, 50), 0);
  EXPECT_EQ(RB_Port_SetComBaudrate(h, 9600), 0);
  EXPECT_EQ(RB_Port_Close(h), 1);
  EXPECT_EQ(test::ReadWholeFile(path), "print");
  ASSERT_TRUE(recorder.WaitFor("closed"));
  background::WaitIdle();
}

TEST(KTLptIOLinuxTest, AParallelOpenThatFailsAnnouncesIt) {
  test::EventRecorder recorder;
  EXPECT_EQ(RB_Port_OpenLpt("/dev/zorvane-no-such-lp"), nullptr);
  ASSERT_TRUE(recorder.WaitFor("openFailed"));
  EXPECT_EQ(recorder.Events("openFailed")[0].name, "/dev/zorvane-no-such-lp");
  background::WaitIdle();
}

}  // namespace
}  // namespace zorvane
