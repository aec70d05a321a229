#include "io/KTEventList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zorvane {
namespace {

using IntEvents = KTEventList<int>;

std::vector<std::string>* g_calls = nullptr;

void First(int value, void* user) {
  g_calls->push_back("first " + std::to_string(value) + " " + static_cast<const char*>(user));
}
void Second(int value, void* user) {
  g_calls->push_back("second " + std::to_string(value) + " " + static_cast<const char*>(user));
}

class EventListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  IntEvents events;
};

TEST_F(EventListTest, HandlersRunInRegistrationOrderWithTheirUserData) {
  char a[] = "A", b[] = "B";
  EXPECT_TRUE(events.Add(&Second, a));
  EXPECT_TRUE(events.Add(&First, b));
  events.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"second 7 A", "first 7 B"}));
}

TEST_F(EventListTest, AHandlerIsStoredOnceAndKeepsItsFirstUserData) {
  char a[] = "A", b[] = "B";
  EXPECT_TRUE(events.Add(&First, a));
  EXPECT_FALSE(events.Add(&First, b));
  events.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1 A"}));
  EXPECT_TRUE(events.Remove(&First));
  EXPECT_FALSE(events.Remove(&First));
  events.Raise(2);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EventListTest, NullHandlersAreRefused) {
  EXPECT_FALSE(events.Add(nullptr, nullptr));
  EXPECT_FALSE(events.Remove(nullptr));
}

IntEvents* g_list = nullptr;
int g_nestedResult = -1;

void RemovesItselfAndAddsFirst(int value, void*) {
  g_calls->push_back("removes itself " + std::to_string(value));
  g_nestedResult = g_list->Remove(&RemovesItselfAndAddsFirst) ? 1 : 0;
  g_list->Add(&First, const_cast<char*>("added"));
}

TEST_F(EventListTest, AHandlerMayChangeItsOwnListWithoutWaitingForItself) {
  g_list = &events;
  ASSERT_TRUE(events.Add(&RemovesItselfAndAddsFirst, nullptr));
  events.Raise(1);
  EXPECT_EQ(g_nestedResult, 1);
  events.Raise(2);  // the removed handler is gone, the added one runs
  EXPECT_EQ(calls, (std::vector<std::string>{"removes itself 1", "first 2 added"}));
  EXPECT_FALSE(events.Remove(&RemovesItselfAndAddsFirst));
}

void RaisesAgain(int value, void*) {
  g_calls->push_back("raised " + std::to_string(value));
  if (value > 0) g_list->Raise(value - 1);
}

TEST_F(EventListTest, AHandlerMayRaiseTheSameEventAgainOnItsThread) {
  g_list = &events;
  ASSERT_TRUE(events.Add(&RaisesAgain, nullptr));
  events.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"raised 2", "raised 1", "raised 0"}));
}

std::atomic<int> g_running{0};
void SlowHandler(int, void*) {
  g_running = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  g_running = 2;
}

TEST_F(EventListTest, RemoveWaitsForARunningHandler) {
  ASSERT_TRUE(events.Add(&SlowHandler, nullptr));
  std::thread raiser([&] { events.Raise(0); });
  while (g_running == 0)
    std::this_thread::yield();
  EXPECT_TRUE(events.Remove(&SlowHandler));
  EXPECT_EQ(g_running, 2);  // Remove returned only after the handler finished
  raiser.join();
}

// Two raisers on two threads: while one sits in a slow handler, the other's event is served.
std::atomic<bool> g_release{false};
std::atomic<int> g_fastCalls{0};
void BlocksUntilReleased(int value, void*) {
  if (value != 1) return;
  while (!g_release)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
void CountsCalls(int, void*) {
  ++g_fastCalls;
}

TEST_F(EventListTest, ASlowHandlerDoesNotHoldUpAnotherThreadsEvent) {
  ASSERT_TRUE(events.Add(&BlocksUntilReleased, nullptr));
  ASSERT_TRUE(events.Add(&CountsCalls, nullptr));
  g_release = false;
  g_fastCalls = 0;
  std::thread slow([&] { events.Raise(1); });
  std::thread fast([&] { events.Raise(2); });
  fast.join();  // would never end if the slow raiser held the list
  EXPECT_GE(g_fastCalls.load(), 1);
  g_release = true;
  slow.join();
  EXPECT_EQ(g_fastCalls.load(), 2);
}

}  // namespace
}  // namespace zorvane
