// Why a call failed: the last-error text of the calling thread for the usual failures of
// opening and writing a port, and its clearing by a call that succeeds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/Pty.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

using Clock = std::chrono::steady_clock;

std::string LastError() {
  return RB_Library_GetLastErrorText();
}

// The last failure's code by name, so that a mismatch reads as one.
std::string LastCode() {
  return RB_Library_GetErrorName(RB_Library_GetLastErrorCode());
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

RB_HANDLE OpenSerial(const std::string& path) {
  return RB_Port_OpenCom(path.c_str(), 9600, 8, 0, 0, 0, 0);
}

// Runs a command and returns what it printed on stdout.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 256> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr)
    out += chunk.data();
  ::pclose(pipe);
  return out;
}

// Opens announce their result on threads of their own: each test waits for them, so that no
// announcement reaches the next test's recorders.
class LastErrorText : public ::testing::Test {
 protected:
  void TearDown() override { background::WaitIdle(); }
};

TEST_F(LastErrorText, MissingDeviceNamesTheCallAndErrnoWithoutWaitingForRetries) {
  const auto start = Clock::now();
  EXPECT_EQ(OpenSerial("/dev/zorvane-no-such-tty"), nullptr);
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(LastError(), "open /dev/zorvane-no-such-tty: ENOENT No such file or directory");
  EXPECT_EQ(LastCode(), "RB_ERROR_NOT_FOUND");
  EXPECT_EQ(RB_Library_GetLastOsError(), ENOENT);
  // Three tries would take a second; a missing node is not tried again.
  EXPECT_LT(elapsed, std::chrono::milliseconds(900));
}

TEST_F(LastErrorText, AnEmptyPortNameIsSaid) {
  EXPECT_EQ(RB_Proto_OpenCom("", 9600, 8, 0, 0), nullptr);
  EXPECT_EQ(LastError(), "no port name given");
  EXPECT_EQ(LastCode(), "RB_ERROR_BAD_ARGUMENT");
  EXPECT_EQ(RB_Library_GetLastOsError(), 0);
}

TEST_F(LastErrorText, NotATerminalIsSaid) {
  EXPECT_EQ(OpenSerial("/dev/null"), nullptr);
  EXPECT_TRUE(StartsWith(LastError(), "ioctl TIOCEXCL /dev/null: ENOTTY ") ||
              StartsWith(LastError(), "ioctl FIONREAD /dev/null: ENOTTY "))
      << LastError();
  EXPECT_EQ(LastCode(), "RB_ERROR_BAD_ARGUMENT");
  EXPECT_EQ(RB_Library_GetLastOsError(), ENOTTY);
}

TEST_F(LastErrorText, BusyPortIsRefusedEvenForRoot) {
  test::Pty pty;
  RB_HANDLE first = OpenSerial(pty.SlaveName());
  ASSERT_NE(first, nullptr) << LastError();
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(OpenSerial(pty.SlaveName()), nullptr);
  EXPECT_EQ(LastError(), "flock " + pty.SlaveName() + ": EBUSY Device or resource busy");
  EXPECT_EQ(LastCode(), "RB_ERROR_BUSY");
  EXPECT_EQ(RB_Library_GetLastOsError(), EBUSY);
  EXPECT_EQ(RB_Port_Close(first), 1);
  // Free again once the first handle closed.
  RB_HANDLE again = OpenSerial(pty.SlaveName());
  EXPECT_NE(again, nullptr) << LastError();
  RB_Port_Close(again);
}

TEST_F(LastErrorText, PermissionFailureSeenByAnotherUser) {
  ASSERT_EQ(::geteuid(), 0u) << "this test needs root to run the probe as the user nobody";
  ASSERT_EQ(std::system("command -v setpriv >/dev/null"), 0) << "setpriv (util-linux) is missing";
  test::Pty pty;
  ASSERT_EQ(::chmod(pty.SlaveName().c_str(), 0600), 0);
  const std::string out = Output("setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                 std::string(ZORVANE_OPEN_PROBE_PATH) + " " + pty.SlaveName());
  EXPECT_EQ(out, "failed: open " + pty.SlaveName() + ": EACCES Permission denied\n");
}

TEST_F(LastErrorText, BadHandleAndNullArgumentsAreSaid) {
  EXPECT_EQ(RB_Port_Write(nullptr, "x", 1, 100), -1);
  EXPECT_EQ(LastError(), "null handle");
  EXPECT_EQ(LastCode(), "RB_ERROR_BAD_HANDLE");
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(16);
  ASSERT_NE(h, nullptr);
  RB_Port_Close(h);
  EXPECT_EQ(RB_Port_Write(h, "x", 1, 100), -1);
  EXPECT_EQ(LastError(), "unknown or closed handle");
  EXPECT_EQ(LastCode(), "RB_ERROR_BAD_HANDLE");
  EXPECT_EQ(RB_Pos_PrintText(h, nullptr), 0);
  EXPECT_EQ(LastError(), "text is null");
  EXPECT_EQ(LastCode(), "RB_ERROR_BAD_ARGUMENT");
}

TEST_F(LastErrorText, SuccessfulCallClearsItAndOtherThreadsKeepTheirOwn) {
  EXPECT_EQ(OpenSerial("/dev/zorvane-no-such-tty"), nullptr);
  ASSERT_NE(LastError(), "");
  std::string seenElsewhere = "unset";
  std::thread([&] { seenElsewhere = LastError(); }).join();
  EXPECT_EQ(seenElsewhere, "");
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(OpenSerial("/dev/zorvane-no-such-tty"), nullptr);
  EXPECT_EQ(RB_Port_Write(h, "ab", 2, 100), 2);
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_NONE);
  EXPECT_EQ(RB_Library_GetLastOsError(), 0);
  RB_Port_Close(h);
}

// A file that refuses data fails the write that met it; nothing is reported as stored.
TEST_F(LastErrorText, RefusedFileWriteFails) {
  RB_HANDLE h = RB_Port_OpenFile("/dev/full");
  ASSERT_NE(h, nullptr) << LastError();
  EXPECT_EQ(RB_Port_Write(h, "receipt", 7, 1000), -1);
  EXPECT_EQ(LastError(), "write /dev/full: ENOSPC No space left on device");
  EXPECT_EQ(LastCode(), "RB_ERROR_OS");
  EXPECT_EQ(RB_Library_GetLastOsError(), ENOSPC);
  EXPECT_EQ(RB_Pos_PrintText(h, "receipt\n"), 0);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

}  // namespace
}  // namespace zorvane
