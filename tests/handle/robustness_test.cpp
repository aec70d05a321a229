// What a hostile printer or a careless caller must not achieve: handlers that close other
// ports or dawdle do not stall the library, exit() from a handler ends the process, a flood of
// firmware packets does not grow the memory, and data bytes that look like the start of a
// status packet are not held back for ever.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "proto/KTProtoPackage.h"
#include "support/DebugCapture.h"
#include "support/EventRecorder.h"
#include "support/Pty.h"
#include "support/ScriptedHandle.h"
#include "util/background_threads.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZV_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_SANITIZED_HEAP 1
#endif
#ifdef ZV_SANITIZED_HEAP
// From the sanitizer runtime (its header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace zorvane {
namespace {

using Clock = std::chrono::steady_clock;
using test::Pty;

// Bytes of heap in use now. The sanitizers keep freed blocks in quarantine for a while, so
// their own count of live blocks is used there instead of what malloc holds.
size_t LiveHeapBytes() {
#ifdef ZV_SANITIZED_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

RB_HANDLE OpenSerial(const Pty& pty) {
  return RB_Port_OpenCom(pty.SlaveName().c_str(), 115200, 8, 0, 0, 0, 0);
}

// A received handler of A closes B while B's printer floods it.
std::atomic<RB_HANDLE> g_closer{nullptr};
std::atomic<RB_HANDLE> g_victim{nullptr};
std::atomic<int> g_closeResult{-1};
void CloseVictimOnData(RB_HANDLE handle, const uint8_t*, int32_t, void*) {
  if (handle != g_closer.load() || g_closeResult != -1) return;
  g_closeResult = RB_Port_Close(g_victim.load());
}

TEST(HandlerRobustness, AHandlerOfOnePortClosesAnotherWhileItReceives) {
  Pty a, b;
  RB_HANDLE ha = OpenSerial(a);
  RB_HANDLE hb = OpenSerial(b);
  ASSERT_NE(ha, nullptr);
  ASSERT_NE(hb, nullptr);
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    const std::string chunk(256, 'x');
    while (flooding)
      b.Send(chunk, 50);
  });
  {
    test::EventRecorder busy;  // B's reader is busy once it reports the flood
    EXPECT_TRUE(busy.WaitFor("received"));
  }
  g_closer = ha;
  g_victim = hb;
  g_closeResult = -1;
  ASSERT_EQ(RB_Port_AddOnPortReceivedEvent(&CloseVictimOnData, nullptr), 1);
  a.Send("go");
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (g_closeResult == -1 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  flooding = false;
  flood.join();
  EXPECT_EQ(g_closeResult.load(), 1) << "the handler's close of the other port never returned";
  EXPECT_EQ(RB_Port_RemoveOnPortReceivedEvent(&CloseVictimOnData), 1);
  // A still delivers.
  test::EventRecorder recorder;
  a.Send("more");
  EXPECT_TRUE(recorder.WaitFor("received"));
  RB_Port_Close(ha);
  background::WaitIdle();
}

// A handler that blocks on A's reader thread does not delay B's events.
std::atomic<RB_HANDLE> g_slow{nullptr};
std::atomic<bool> g_released{false};
std::atomic<bool> g_slowEntered{false};
void BlockOnSlowPort(RB_HANDLE handle, const uint8_t*, int32_t, void*) {
  if (handle != g_slow.load()) return;
  g_slowEntered = true;
  while (!g_released)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(HandlerRobustness, ASlowHandlerOnOnePortDoesNotDelayAnother) {
  Pty a, b;
  RB_HANDLE ha = OpenSerial(a);
  RB_HANDLE hb = OpenSerial(b);
  ASSERT_NE(ha, nullptr);
  ASSERT_NE(hb, nullptr);
  g_slow = ha;
  g_released = false;
  g_slowEntered = false;
  ASSERT_EQ(RB_Port_AddOnPortReceivedEvent(&BlockOnSlowPort, nullptr), 1);
  test::EventRecorder recorder;
  a.Send("a");
  while (!g_slowEntered)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  b.Send("b");
  bool bSeen = false;
  for (int i = 0; i < 500 && !bSeen; ++i) {
    for (const auto& event : recorder.Events("received"))
      bSeen |= event.handle == hb;
    if (!bSeen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  g_released = true;
  EXPECT_TRUE(bSeen) << "B's received event waited for A's handler";
  EXPECT_EQ(RB_Port_RemoveOnPortReceivedEvent(&BlockOnSlowPort), 1);
  RB_Port_Close(ha);
  RB_Port_Close(hb);
  background::WaitIdle();
}

// Two received handlers, each on its own port's reader thread, remove each other while both
// run. Each removal would wait for the other's call; both must return.
struct TwoPorts {
  std::atomic<RB_HANDLE> a{nullptr}, b{nullptr};
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  int finished = 0;
  int removed = 0;

  void Meet() {
    std::unique_lock<std::mutex> lock(mutex);
    ++inside;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside == 2; });
  }
  void Finish(int result) {
    std::lock_guard<std::mutex> lock(mutex);
    removed += result;
    ++finished;
    changed.notify_all();
  }
};
TwoPorts* g_twoPorts = nullptr;

void OnAReceivedRemoveB(RB_HANDLE handle, const uint8_t*, int32_t, void*);
void OnBReceivedRemoveA(RB_HANDLE handle, const uint8_t*, int32_t, void*);
void OnAReceivedRemoveB(RB_HANDLE handle, const uint8_t*, int32_t, void*) {
  if (handle != g_twoPorts->a.load()) return;
  g_twoPorts->Meet();
  g_twoPorts->Finish(RB_Port_RemoveOnPortReceivedEvent(&OnBReceivedRemoveA));
}
void OnBReceivedRemoveA(RB_HANDLE handle, const uint8_t*, int32_t, void*) {
  if (handle != g_twoPorts->b.load()) return;
  g_twoPorts->Meet();
  g_twoPorts->Finish(RB_Port_RemoveOnPortReceivedEvent(&OnAReceivedRemoveB));
}

TEST(HandlerRobustness, TwoHandlersRemovingEachOtherOnTwoPortsThreadsBothReturn) {
  Pty a, b;
  TwoPorts ports;
  g_twoPorts = &ports;
  ports.a = OpenSerial(a);
  ports.b = OpenSerial(b);
  ASSERT_NE(ports.a.load(), nullptr);
  ASSERT_NE(ports.b.load(), nullptr);
  ASSERT_EQ(RB_Port_AddOnPortReceivedEvent(&OnAReceivedRemoveB, nullptr), 1);
  ASSERT_EQ(RB_Port_AddOnPortReceivedEvent(&OnBReceivedRemoveA, nullptr), 1);
  a.Send("a");
  b.Send("b");
  {
    std::unique_lock<std::mutex> lock(ports.mutex);
    ASSERT_TRUE(ports.changed.wait_for(lock, std::chrono::seconds(60), [&] {
      return ports.finished == 2;
    })) << "the removals wait for each other";
    EXPECT_EQ(ports.removed, 2);
  }
  // Both are gone.
  EXPECT_EQ(RB_Port_RemoveOnPortReceivedEvent(&OnAReceivedRemoveB), 0);
  EXPECT_EQ(RB_Port_RemoveOnPortReceivedEvent(&OnBReceivedRemoveA), 0);
  RB_Port_Close(ports.a);
  RB_Port_Close(ports.b);
  background::WaitIdle();
  g_twoPorts = nullptr;
}

// A handler that lets an exception out (here: an allocation failing on the first chunk).
std::atomic<int> g_throwingCalls{0};
void ThrowsOnFirstChunk(RB_HANDLE, const uint8_t*, int32_t, void*) {
  if (g_throwingCalls++ == 0) throw std::bad_alloc();
}

TEST(HandlerRobustness, AnExceptionInAReceivedHandlerLeavesThePortWorking) {
  test::DebugCapture debug;
  Pty printer;
  RB_HANDLE handle = OpenSerial(printer);
  ASSERT_NE(handle, nullptr);
  g_throwingCalls = 0;
  ASSERT_EQ(RB_Port_AddOnPortReceivedEvent(&ThrowsOnFirstChunk, nullptr), 1);
  // Added after the throwing handler, so it runs after it on the same thread.
  test::EventRecorder recorder;
  printer.Send("first");
  char buffer[16] = {};
  EXPECT_EQ(RB_Port_Read(handle, buffer, 5, 5000), 5);
  printer.Send("again");
  EXPECT_EQ(RB_Port_Read(handle, buffer, 5, 5000), 5);
  EXPECT_EQ(std::string(buffer, 5), "again");
  // The data reaches the ring before the event is raised: wait for the handlers' second call.
  EXPECT_TRUE(recorder.WaitFor("received", 2));
  EXPECT_GE(g_throwingCalls.load(), 2);
  EXPECT_TRUE(debug.Contains("stopped by an exception"));
  EXPECT_EQ(RB_Port_IsOpened(handle), 1);
  EXPECT_EQ(RB_Port_Write(handle, "x", 1, 1000), 1);
  EXPECT_EQ(RB_Port_RemoveOnPortReceivedEvent(&ThrowsOnFirstChunk), 1);
  EXPECT_EQ(RB_Port_Close(handle), 1);
  background::WaitIdle();
}

// exit() inside a handler ends the process (run in a program of its own).
class ExitFromHandler : public ::testing::TestWithParam<const char*> {};

TEST_P(ExitFromHandler, EndsTheProcess) {
  const std::string command =
      std::string("timeout 20 ") + ZORVANE_EXIT_PROBE_PATH + " " + GetParam();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "124: the process hung at exit; 3: no event came";
}

INSTANTIATE_TEST_SUITE_P(Handlers, ExitFromHandler, ::testing::Values("opened", "received"));

class ReceiveRobustness : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = test::OpenScriptedHandle(port);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    RB_Port_Close(handle);
    background::WaitIdle();
  }
  test::ScriptedPort port;
  RB_HANDLE handle = nullptr;
};

TEST_F(ReceiveRobustness, AFloodOfUnclaimedFirmwarePacketsDoesNotGrowTheMemory) {
  std::vector<uint8_t> chunk;
  for (uint32_t i = 0; chunk.size() < 64 * 1024; ++i) {
    const std::vector<uint8_t> packet =
        BuildProtoPacket(kProtoDefaultSendhead, 0x0050, i, nullptr, 0);
    chunk.insert(chunk.end(), packet.begin(), packet.end());
  }
  port.Deliver(chunk);  // the first packets settle the allocations of the queue
  RB_Port_SkipAvailable(handle);
  const size_t before = LiveHeapBytes();
  constexpr size_t kFlood = 50u << 20;
  for (size_t sent = 0; sent < kFlood; sent += chunk.size()) {
    port.Deliver(chunk);
    RB_Port_SkipAvailable(handle);
  }
  const size_t after = LiveHeapBytes();
  const long long grown = static_cast<long long>(after) - static_cast<long long>(before);
  EXPECT_LT(grown, 16ll << 20) << "live heap grew by " << grown << " bytes";
  HandleRef h(handle);
  ASSERT_TRUE(h);
  EXPECT_LE(h->Receiver().QueueSize(), ProtoReceiver::kQueueLimit);
}

// Status-like bytes on a real line: the port's reader releases what it held once the line is
// quiet.
class ReceiveRobustnessOnALine : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = OpenSerial(printer);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    RB_Port_Close(handle);
    background::WaitIdle();
  }
  Pty printer;
  RB_HANDLE handle = nullptr;
};

TEST_F(ReceiveRobustnessOnALine, AReplyEndingInAStatusStartByteArrives) {
  printer.Send(std::string("OK\x53"));
  char buffer[4] = {};
  EXPECT_EQ(RB_Port_Read(handle, buffer, 3, 5000), 3);
  EXPECT_EQ(std::string(buffer, 3), "OK\x53");
}

// At 300 baud the eight bytes of a packet take 267 ms on the line: a pause of 20 ms inside it
// is part of the burst.
TEST_F(ReceiveRobustnessOnALine, AStatusPacketInTwoQuickChunksIsStillAStatusPacket) {
  ASSERT_EQ(RB_Port_SetComBaudrate(handle, 300), 1) << RB_Library_GetLastErrorText();
  test::EventRecorder recorder;
  // Type 0, XOR over all eight bytes is 0.
  std::vector<uint8_t> packet = {0x53, 0, 0, 0x04, 0, 2, 0, 0};
  uint8_t check = 0;
  for (uint8_t byte : packet)
    check ^= byte;
  packet[7] = check;
  printer.Send(std::vector<uint8_t>(packet.begin(), packet.begin() + 4));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  printer.Send(std::vector<uint8_t>(packet.begin() + 4, packet.end()));
  EXPECT_TRUE(recorder.WaitFor("status"));
  // Longer than the line's quiet gap: no part of the packet turns up as data later.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(RB_Port_Available(handle), 0);
}

}  // namespace
}  // namespace zorvane
