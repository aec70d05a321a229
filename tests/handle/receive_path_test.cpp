// Received bytes: from the port's read, through the handle's receive path, to RB_Port_Read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/EventRecorder.h"
#include "support/ScriptedHandle.h"
#include "support/TimeScale.h"
#include "util/background_threads.h"

namespace zorvane {
namespace {

using test::EventRecorder;
using test::OpenScriptedHandle;
using test::ScriptedPort;

// Copies the characters as they are, with no terminating zero added, so "hello" becomes exactly
// five bytes.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class ReceivePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = OpenScriptedHandle(port);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    // Closing comes first, then the wait lets background work finish, so nothing of this test runs
    // on into the next while the scripted port is destroyed.
    RB_Port_Close(handle);
    background::WaitIdle();
  }
  ScriptedPort port;
  RB_HANDLE handle = nullptr;
};

// The recorder exists before the delivery so that it can hear the event. The event must carry the
// same five bytes the reader gets: reading them from the ring takes nothing from the event.
TEST_F(ReceivePathTest, ChunksReachTheReaderAndTheReceivedEvent) {
  EventRecorder recorder;
  port.Deliver(Bytes("hello"));
  EXPECT_EQ(RB_Port_Available(handle), 5);
  char buffer[8] = {};
  EXPECT_EQ(RB_Port_Read(handle, buffer, 8, 0), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  const auto received = recorder.Events("received");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].handle, handle);
  EXPECT_EQ(received[0].data, Bytes("hello"));
}

// The stop byte counts as read: "ab" and the newline make 3, and "cd" stays for the next read.
TEST_F(ReceivePathTest, ReadUntilByteStopsAfterTheStopByte) {
  port.Deliver(Bytes("ab\ncd"));
  char buffer[8] = {};
  EXPECT_EQ(RB_Port_ReadUntilByte(handle, buffer, 8, 0, '\n'), 3);
  EXPECT_EQ(RB_Port_Available(handle), 2);
}

TEST_F(ReceivePathTest, SkipAvailableEmptiesTheRing) {
  port.Deliver(Bytes("abc"));
  // The result 1 means success, not a count: three bytes were waiting.
  EXPECT_EQ(RB_Port_SkipAvailable(handle), 1);
  EXPECT_EQ(RB_Port_Available(handle), 0);
}

// The first delivery leaves room for 383 bytes, so 383 of the 1000 'b' bytes fit and the other 617
// are lost. Index 16382 is the last byte kept, a 'b', which shows that the newest bytes are
// dropped and not the oldest.
TEST_F(ReceivePathTest, TheRingHolds16383BytesAndDropsTheRest) {
  port.Deliver(std::vector<uint8_t>(16000, 'a'));
  port.Deliver(std::vector<uint8_t>(1000, 'b'));
  EXPECT_EQ(RB_Port_Available(handle), 16383);
  std::vector<char> buffer(20000);
  EXPECT_EQ(RB_Port_Read(handle, buffer.data(), 20000, 0), 16383);
  EXPECT_EQ(buffer[16382], 'b');
  port.Deliver(Bytes("z"));  // room again
  EXPECT_EQ(RB_Port_Available(handle), 1);
}

TEST_F(ReceivePathTest, ReadWaitsForBytesThatArriveLater) {
  std::thread sender([&] {
    // The pause lets the read start on an empty ring, so that it has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.Deliver(Bytes("late"));
  });
  char buffer[4] = {};
  EXPECT_EQ(RB_Port_Read(handle, buffer, 4, 5000), 4);
  EXPECT_EQ(std::string(buffer, 4), "late");
  sender.join();
}

TEST_F(ReceivePathTest, ReadReturnsWhenThePortCloses) {
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // while the read waits
    port.Close();
  });
  const auto start = std::chrono::steady_clock::now();
  char buffer[4];
  EXPECT_EQ(RB_Port_Read(handle, buffer, 4, 60000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Slack(std::chrono::seconds(5)))
      << "the close ends the read, not its 60 s limit";
  closer.join();
}

// Two of the four bytes asked for are there; after 30 ms the read gives back those 2 instead of
// failing.
TEST_F(ReceivePathTest, ReadWithATimeoutReturnsWhatCame) {
  port.Deliver(Bytes("ab"));
  char buffer[4];
  EXPECT_EQ(RB_Port_Read(handle, buffer, 4, 30), 2);
}

}  // namespace
}  // namespace zorvane
