// A serial port under Wine that reaches a real pseudo-terminal: Wine's dosdevices folder maps
// the COM name given in ZORVANE_TEST_COM to the printer end of a simulator's pty (made by
// tests/win/run_against_simulator.sh, case com_idle). Wine's driver cannot wait for line
// events there, so the reader has to wait another way: an idle open port must stay quiet on
// the debug channel, and a reply must still reach the caller.
#include <gtest/gtest.h>

#include <windows.h>

#include <zorvane/zorvane.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/DebugCapture.h"

namespace zorvane::test {
namespace {

// The idle time watched. Long enough for a reader that spins to say thousands of lines; the
// verdict is on the count of lines, not on a time.
constexpr DWORD kIdleMs = 2000;
// A reader that waits says at most the line about how it waits, once.
constexpr size_t kMostIdleLines = 2;

std::string MappedComPort() {
  const char* name = std::getenv("ZORVANE_TEST_COM");
  return name != nullptr ? name : "";
}

class IdleComPort : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = MappedComPort();
    ASSERT_FALSE(port_.empty())
        << "ZORVANE_TEST_COM names no COM port: run this program through "
           "tests/win/run_against_simulator.sh com_idle, which maps one to a pseudo-terminal";
    handle_ = RB_Port_OpenCom(port_.c_str(), 9600, 8, 0, 0, 0, 0);
    ASSERT_NE(handle_, nullptr) << port_ << ": " << RB_Library_GetLastErrorText();
  }
  void TearDown() override {
    if (handle_ != nullptr) {
      EXPECT_EQ(RB_Port_Close(handle_), 1);
    }
  }

  std::string port_;
  RB_HANDLE handle_ = nullptr;
};

TEST_F(IdleComPort, SaysAtMostOneLineWhileNothingArrives) {
  DebugCapture debug;
  ::Sleep(kIdleMs);
  const std::vector<std::string> lines = debug.Lines();
  std::string first;
  for (size_t i = 0; i < lines.size() && i < 5; ++i)
    first += lines[i];
  EXPECT_LE(lines.size(), kMostIdleLines)
      << lines.size() << " lines in " << kIdleMs << " ms of an idle port, the first:\n"
      << first;
  EXPECT_TRUE(RB_Port_IsOpened(handle_));
}

TEST_F(IdleComPort, AReplyStillArrivesAfterAnIdleTime) {
  ::Sleep(kIdleMs / 4);
  // The real-time printer status request; the simulator answers with one status byte.
  const unsigned char request[] = {0x10, 0x04, 0x01};
  ASSERT_EQ(RB_Port_Write(handle_, request, sizeof request, 5000),
            static_cast<int32_t>(sizeof request));
  unsigned char reply = 0;
  ASSERT_EQ(RB_Port_Read(handle_, &reply, 1, 10000), 1) << "no reply through " << port_;
  EXPECT_EQ(reply, 0x16);
}

}  // namespace
}  // namespace zorvane::test
