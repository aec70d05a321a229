/*
 * Drives a list of function-pointer handlers, each stored with a user pointer and called with the
 * raised value. Plain functions cannot capture a test's locals, so handlers reach the running test
 * through namespace-level pointers and atomics, which have to be set up before the raise. The
 * single-threaded tests cover order, duplicates, null and lists changed from inside a handler. The
 * threaded ones cover a removal that waits for a running call, raisers that do not hold each other
 * up, and two removals that would otherwise wait for each other.
 */
#include "io/KTEventList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/DebugCapture.h"

namespace zorvane {
namespace {

using IntEvents = KTEventList<int>;

// Points at the fixture's log between SetUp and TearDown. The handlers that write through it check
// neither for null nor for other threads, so they belong in EventListTest cases that raise on one
// thread.
std::vector<std::string>* g_calls = nullptr;

// The user pointer has to be a NUL-terminated string, since it is appended as text: value 7 with
// "B" logs "first 7 B".
void First(int value, void* user) {
  g_calls->push_back("first " + std::to_string(value) + " " + static_cast<const char*>(user));
}
void Second(int value, void* user) {
  g_calls->push_back("second " + std::to_string(value) + " " + static_cast<const char*>(user));
}

// GoogleTest builds a new fixture object for each test, so the list and the log both start empty.
class EventListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  IntEvents events;
};

TEST_F(EventListTest, HandlersRunInRegistrationOrderWithTheirUserData) {
  char a[] = "A", b[] = "B";
  // Second goes in ahead of First, so the expected log can only come from the order of the Add
  // calls.
  EXPECT_TRUE(events.Add(&Second, a));
  EXPECT_TRUE(events.Add(&First, b));
  events.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"second 7 A", "first 7 B"}));
}

TEST_F(EventListTest, AHandlerIsStoredOnceAndKeepsItsFirstUserData) {
  char a[] = "A", b[] = "B";
  EXPECT_TRUE(events.Add(&First, a));
  // The function alone identifies an entry: a different user pointer does not make a second one,
  // and the refused Add leaves "A" in place.
  EXPECT_FALSE(events.Add(&First, b));
  events.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1 A"}));
  EXPECT_TRUE(events.Remove(&First));
  EXPECT_FALSE(events.Remove(&First));
  events.Raise(2);
  // The log still has its one entry from Raise(1), so a raise after the removal calls nothing.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EventListTest, NullHandlersAreRefused) {
  EXPECT_FALSE(events.Add(nullptr, nullptr));
  EXPECT_FALSE(events.Remove(nullptr));
}

// Gives handlers access to the list that is calling them. It is used without a null check, so a
// test sets it before it raises.
IntEvents* g_list = nullptr;
// Stays -1 until the handler has run, then holds 1 or 0 for what the nested Remove returned.
int g_nestedResult = -1;

void RemovesItselfAndAddsFirst(int value, void*) {
  g_calls->push_back("removes itself " + std::to_string(value));
  // This call is itself still running here. If Remove waited for it, as it does for a call on
  // another thread, it would never return.
  g_nestedResult = g_list->Remove(&RemovesItselfAndAddsFirst) ? 1 : 0;
  // The cast only satisfies the parameter type, as First just reads the text. The literal lives
  // for the whole program, so the pointer is still good at the next raise.
  g_list->Add(&First, const_cast<char*>("added"));
}

TEST_F(EventListTest, AHandlerMayChangeItsOwnListWithoutWaitingForItself) {
  g_list = &events;
  ASSERT_TRUE(events.Add(&RemovesItselfAndAddsFirst, nullptr));
  events.Raise(1);
  EXPECT_EQ(g_nestedResult, 1);
  events.Raise(2);  // the removed handler is gone, the added one runs
  // There is no "first 1 added": a handler added during a raise is first called by the next one.
  EXPECT_EQ(calls, (std::vector<std::string>{"removes itself 1", "first 2 added"}));
  EXPECT_FALSE(events.Remove(&RemovesItselfAndAddsFirst));
}

// Logs before it raises again, so Raise(2) nests as 2, 1, 0 and appears in that order. The value
// reaching 0 ends the recursion.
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

// 0 before the handler starts, 1 while it runs, 2 just before it returns. Atomic because the
// raising thread writes it and the test thread reads it.
std::atomic<int> g_running{0};
void SlowHandler(int, void*) {
  g_running = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  g_running = 2;
}

TEST_F(EventListTest, RemoveWaitsForARunningHandler) {
  ASSERT_TRUE(events.Add(&SlowHandler, nullptr));
  std::thread raiser([&] { events.Raise(0); });
  // Remove must meet a call that has already begun. Removing earlier could take the handler out
  // before the raise reached it, and nothing would be waited for.
  while (g_running == 0)
    std::this_thread::yield();
  EXPECT_TRUE(events.Remove(&SlowHandler));
  EXPECT_EQ(g_running, 2);  // Remove returned only after the handler finished
  raiser.join();
}

// Two raisers on two threads: while one sits in a slow handler, the other's event is served.
std::atomic<bool> g_release{false};
std::atomic<int> g_fastCalls{0};
// Only value 1 blocks. Both threads go through the same two handlers, but just the raiser of 1
// gets stuck in the first.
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
  // Value 2 was counted before the release. Value 1 gets to CountsCalls only after it, because
  // BlocksUntilReleased is registered first.
  EXPECT_EQ(g_fastCalls.load(), 2);
}

// Two handlers on two threads that each remove the other while the other runs: each removal
// would wait for the other's call, which waits in its own removal. Both must return.
struct MutualRemoval {
  // The list whose raise runs A's handler. It is the same object as listOfB in the one-list case.
  IntEvents* listOfA = nullptr;
  IntEvents* listOfB = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  // Set on the raising threads without the mutex. The test reads both results only once the
  // futures are ready, which orders the accesses.
  bool removedByA = false;
  bool removedByB = false;

  // Both handlers are inside before either removes.
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex);
    ++inside;
    changed.notify_all();
    // The predicate covers a partner that arrived first as well as spurious wake-ups. After ten
    // seconds the handler goes on alone, so a missing partner does not block it for good.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside == 2; });
  }
};
MutualRemoval* g_mutual = nullptr;

// Each handler takes the other's address, so one has to be declared before it is defined.
void RemovesB(int, void*);
void RemovesA(int, void*);
// Each acts on its own thread's value only (1 for A's thread, 2 for B's).
void RemovesB(int value, void*) {
  if (value != 1) return;
  g_mutual->ArriveAndWait();
  g_mutual->removedByA = g_mutual->listOfB->Remove(&RemovesA);
}
void RemovesA(int value, void*) {
  if (value != 2) return;
  g_mutual->ArriveAndWait();
  g_mutual->removedByB = g_mutual->listOfA->Remove(&RemovesB);
}

class MutualRemovalTest : public ::testing::TestWithParam<bool> {};

TEST_P(MutualRemovalTest, TwoHandlersRemovingEachOtherFromTwoThreadsBothReturn) {
  const bool twoLists = GetParam();
  IntEvents first, second;
  MutualRemoval mutual;
  mutual.listOfA = &first;
  // With one list a raise can reach both handlers, which is why each of them checks the value
  // before acting.
  mutual.listOfB = twoLists ? &second : &first;
  g_mutual = &mutual;
  // A's handler runs RemovesB; B's handler runs RemovesA.
  ASSERT_TRUE(mutual.listOfA->Add(&RemovesB, nullptr));
  ASSERT_TRUE(mutual.listOfB->Add(&RemovesA, nullptr));
  auto raise = [](IntEvents* list, int value) {
    // The launch policy forces a real thread. A deferred task would not start, and wait_for would
    // report deferred instead of ready.
    return std::async(std::launch::async, [list, value] { list->Raise(value); });
  };
  std::future<void> a = raise(mutual.listOfA, 1);
  std::future<void> b = raise(mutual.listOfB, 2);
  // Thirty seconds is well above the ten that ArriveAndWait may use, so running out of time here
  // points to the removals.
  ASSERT_EQ(a.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "deadlock";
  ASSERT_EQ(b.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "deadlock";
  EXPECT_TRUE(mutual.removedByA);
  EXPECT_TRUE(mutual.removedByB);
  // Returning was not enough: each removal must also have taken effect, so a second one finds
  // nothing.
  EXPECT_FALSE(mutual.listOfA->Remove(&RemovesB));
  EXPECT_FALSE(mutual.listOfB->Remove(&RemovesA));
  g_mutual = nullptr;
}

std::string ListsName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "TwoLists" : "OneList";
}
INSTANTIATE_TEST_SUITE_P(OneListAndTwo, MutualRemovalTest, ::testing::Values(false, true),
                         ListsName);

void ThrowsBadAlloc(int, void*) {
  throw std::bad_alloc();
}

TEST_F(EventListTest, AHandlerThatThrowsIsReportedAndTheListGoesOn) {
  test::DebugCapture debug;
  char a[] = "A";
  ASSERT_TRUE(events.Add(&ThrowsBadAlloc, nullptr));
  // First comes after the throwing handler, so its log entries show that a raise carries on past
  // the exception.
  ASSERT_TRUE(events.Add(&First, a));
  events.Raise(1);
  events.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1 A", "first 2 A"}));
  EXPECT_TRUE(debug.Contains("event handler: stopped by an exception"));
  // The call's bookkeeping ended with it: removing does not wait for a call that is gone.
  auto removed = std::async(std::launch::async, [&] { return events.Remove(&ThrowsBadAlloc); });
  // Remove runs on another thread because a thread does not wait for its own calls. A leftover
  // record of the failed call would hold it up and show here as a time-out.
  ASSERT_EQ(removed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(removed.get());
}

}  // namespace
}  // namespace zorvane
