#include "util/background_threads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace zorvane::background {
namespace {

struct Tracker {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
};

Tracker& TheTracker() {
  static auto* tracker = new Tracker;  // outlives every detached thread
  return *tracker;
}

// Waits for stragglers when the library is unloaded, so no thread runs code that is gone.
__attribute__((destructor)) void WaitAtUnload() {
  WaitIdle();
}

}  // namespace

bool Start(std::function<void()> task) {
  Tracker& tracker = TheTracker();
  {
    std::lock_guard<std::mutex> lock(tracker.mutex);
    ++tracker.running;
  }
  try {
    std::thread([task = std::move(task), &tracker]() mutable {
      task();
      task = nullptr;  // release what the task holds before the library may be unloaded
      std::lock_guard<std::mutex> lock(tracker.mutex);
      if (--tracker.running == 0) tracker.idle.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(tracker.mutex);
    if (--tracker.running == 0) tracker.idle.notify_all();
    return false;
  }
}

void WaitIdle() {
  Tracker& tracker = TheTracker();
  std::unique_lock<std::mutex> lock(tracker.mutex);
  tracker.idle.wait(lock, [&] { return tracker.running == 0; });
}

}  // namespace zorvane::background
