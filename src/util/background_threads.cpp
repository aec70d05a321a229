#include "util/background_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "util/debug_log.h"
#include "util/library_thread.h"
#include "util/module_unload.h"
#include "util/no_throw.h"

namespace zorvane::background {
namespace {

struct Tracker {
  std::mutex mutex;
  std::condition_variable idle;
  // Started and not yet finished. Changed under the mutex; read without it at unload, when no
  // lock may be taken.
  std::atomic<int> running{0};
  std::vector<std::thread::id> inside;  // threads running their task now
};

// How long unloading waits for the other threads: a thread stuck in a caller's handler must
// not keep the process from ending.
constexpr auto kUnloadWait = std::chrono::seconds(2);

// True when no thread but the calling one is still running a task.
bool OnlySelfLeft(const Tracker& tracker) {
  const std::thread::id self = std::this_thread::get_id();
  const bool selfInside =
      std::find(tracker.inside.begin(), tracker.inside.end(), self) != tracker.inside.end();
  return tracker.running == (selfInside ? 1 : 0);
}

Tracker& TheTracker() {
  static auto* tracker = new Tracker;  // outlives every detached thread
  return *tracker;
}

// Waits for stragglers when the library is unloaded, so no thread runs code that is gone. A
// task that calls exit() runs this itself and is not waited for; a wait that takes too long
// (a handler that never returns) is given up, and said.
//
// A Windows DLL's detach neither waits nor locks: at the end of the process the system has
// ended the other threads (one may have held the lock), and under FreeLibrary a thread that is
// ending needs the loader lock this thread holds. There each task thread holds the module
// loaded until it has ended, so none can still be running when the detach comes by FreeLibrary.
__attribute__((destructor)) void WaitAtUnload() {
  Tracker& tracker = TheTracker();
  if (module_unload::Detaching()) {
    if (!module_unload::ProcessEnding() && tracker.running > 0) {
      debug::Printf("background threads: %d still running at unload; not waited for\n",
                    tracker.running.load());
    }
    return;
  }
  std::unique_lock<std::mutex> lock(tracker.mutex);
  if (!tracker.idle.wait_for(lock, kUnloadWait, [&] { return OnlySelfLeft(tracker); })) {
    debug::Printf("background threads: %d still running at unload; not waited for\n",
                  tracker.running.load());
  }
}

// The task as the tracker runs it: counted from its start until everything it held is gone.
std::function<void()> Tracked(std::function<void()> task) {
  Tracker& tracker = TheTracker();
  {
    std::lock_guard<std::mutex> lock(tracker.mutex);
    ++tracker.running;
  }
  return [task = std::move(task), &tracker]() mutable {
    const std::thread::id self = std::this_thread::get_id();
    {
      std::lock_guard<std::mutex> lock(tracker.mutex);
      tracker.inside.push_back(self);
    }
    RunCatchingAll("background task", task);
    task = nullptr;  // release what the task holds before the library may be unloaded
    std::lock_guard<std::mutex> lock(tracker.mutex);
    tracker.inside.erase(std::find(tracker.inside.begin(), tracker.inside.end(), self));
    --tracker.running;
    tracker.idle.notify_all();
  };
}

// Undoes the count of a tracked task whose thread never started.
bool NotStarted() {
  Tracker& tracker = TheTracker();
  std::lock_guard<std::mutex> lock(tracker.mutex);
  if (--tracker.running == 0) tracker.idle.notify_all();
  return false;
}

}  // namespace

bool Start(std::function<void()> task) {
  return LibraryThread::StartDetached(Tracked(std::move(task))) || NotStarted();
}

bool StartOwned(LibraryThread& thread, std::function<void()> task) {
  return thread.Start(Tracked(std::move(task))) || NotStarted();
}

void WaitIdle() {
  Tracker& tracker = TheTracker();
  std::unique_lock<std::mutex> lock(tracker.mutex);
  tracker.idle.wait(lock, [&] { return tracker.running == 0; });
}

}  // namespace zorvane::background
