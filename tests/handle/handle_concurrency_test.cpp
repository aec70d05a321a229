// Handles used, closed and lost from many threads at once. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "support/EventRecorder.h"
#include "support/ScriptedHandle.h"
#include "support/TempDir.h"
#include "util/background_threads.h"

namespace zorvane {
namespace {

using test::EventRecorder;
using test::OpenScriptedHandle;
using test::ScriptedPort;

// Six threads each run 60 rounds of open, write, close on handles of their own, so what they share
// is the registry, the event lists and the background threads. Failures go into an atomic counter,
// because a gtest ASSERT inside a worker would only leave the lambda.
TEST(HandleConcurrencyTest, ManyThreadsOpenWriteAndClose) {
  test::TempDir dir;
  EventRecorder recorder;  // events are raised on announce and close threads throughout
  constexpr int kThreads = 6;
  constexpr int kRounds = 60;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // One path per thread, reopened in each round, so no two threads have the same file open at
      // once.
      const std::string path = dir.File("out" + std::to_string(t));
      for (int i = 0; i < kRounds; ++i) {
        RB_HANDLE memory = RB_Port_OpenMemoryBuffer(64);
        RB_HANDLE file = RB_Port_OpenFile(path.c_str());
        if (memory == nullptr || file == nullptr) {
          failures++;
          continue;
        }
        if (RB_Port_Write(memory, "receipt", 7, 100) != 7) failures++;
        if (RB_Port_Write(file, "receipt", 7, 100) != 7) failures++;
        // The buffer is new in each round, so its length must be exactly 7, whatever the other
        // threads write to theirs.
        if (RB_Port_GetMemoryBufferDataLength(memory) != 7) failures++;
        if (RB_Port_Close(memory) != 1 || RB_Port_Close(file) != 1) failures++;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // Events may still be in flight on other threads after the joins. Without this wait the counts
  // below could fall short.
  background::WaitIdle();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
  // 6 threads x 60 rounds gives 360 events. The memory buffers opened alongside raise none, or
  // there would be 720.
  EXPECT_EQ(recorder.Events("opened").size(), size_t{kThreads * kRounds});
  EXPECT_EQ(recorder.Events("closed").size(), size_t{kThreads * kRounds});
}

TEST(HandleConcurrencyTest, CloseRacesWithCallsOnTheSameHandle) {
  for (int round = 0; round < 20; ++round) {
    RB_HANDLE h = RB_Port_OpenMemoryBuffer(1 << 20);
    ASSERT_NE(h, nullptr);
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
      callers.emplace_back([&] {
        char buffer[16];
        // Results are ignored here, since the close can fall between any two calls and success and
        // failure are both right. What counts is that no call crashes or hangs.
        while (!stop) {
          RB_Port_Write(h, "0123456789", 10, 0);
          RB_Port_GetMemoryBufferDataLength(h);
          RB_Port_ClearMemoryBufferData(h);
          RB_Port_Read(h, buffer, 16, 0);
          RB_Port_SkipAvailable(h);
          RB_Port_IsOpened(h);
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Close must succeed while four threads are inside calls. The stop flag is set only
    // afterwards, so the callers go on using the closed handle for a moment as well.
    EXPECT_EQ(RB_Port_Close(h), 1);
    stop = true;
    for (auto& caller : callers)
      caller.join();
    EXPECT_EQ(RB_Port_Write(h, "x", 1, 0), -1);
  }
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
}

TEST(HandleConcurrencyTest, ALostConnectionClosesTheHandleByItself) {
  EventRecorder recorder;
  ScriptedPort port;
  RB_HANDLE h = OpenScriptedHandle(port, /*announce=*/true, "lost");
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(recorder.WaitFor("opened"));

  // The port is closed, not the handle, so the closed event below can only come from the handle
  // reacting to its port.
  std::thread transport([&] { port.Close(); });  // as a transport's close thread does
  transport.join();
  ASSERT_TRUE(recorder.WaitFor("closed"));
  // Waiting before the count lets a wrongly raised second event arrive and be seen.
  background::WaitIdle();

  const auto closed = recorder.Events("closed");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].handle, h);
  EXPECT_NE(closed[0].thread, std::this_thread::get_id());
  EXPECT_EQ(RB_Port_IsOpened(h), 0);  // released: the value is unknown now
  EXPECT_EQ(RB_Port_Close(h), 0);
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
}

TEST(HandleConcurrencyTest, AutomaticCloseRacesWithAnExplicitClose) {
  EventRecorder recorder;
  constexpr int kRounds = 50;
  // Holding pointers keeps each port at its address when the vector grows.
  std::vector<std::unique_ptr<ScriptedPort>> ports;  // must outlive their handles
  for (int round = 0; round < kRounds; ++round) {
    ports.push_back(std::make_unique<ScriptedPort>());
    ScriptedPort& port = *ports.back();
    RB_HANDLE h = OpenScriptedHandle(port, /*announce=*/true);
    ASSERT_NE(h, nullptr);
    // Both threads spin on this flag, so the two closes start as close together as possible.
    std::atomic<bool> go{false};
    std::atomic<int> explicitResult{-1};
    std::thread transport([&] {
      while (!go)
        std::this_thread::yield();
      port.Close();
    });
    std::thread caller([&] {
      while (!go)
        std::this_thread::yield();
      explicitResult = RB_Port_Close(h);
    });
    go = true;
    transport.join();
    caller.join();
    // Either side may win, so both 0 and 1 are accepted. The initial -1 would mean that the close
    // gave no result.
    EXPECT_NE(explicitResult, -1);
    EXPECT_EQ(RB_Port_Close(h), 0);
  }
  background::WaitIdle();
  EXPECT_EQ(recorder.Events("closed").size(), size_t{kRounds});  // exactly one per handle
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
}

}  // namespace
}  // namespace zorvane
