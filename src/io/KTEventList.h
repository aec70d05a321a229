// A process-wide list of event handlers: entries in registration order, each handler at most
// once, called in order.
//
// Handlers run on a snapshot of the list without the list's lock held, so a handler may call
// anything, including Add, Remove and closing another port, and a slow handler on one port's
// thread does not hold up the events of another. Remove is still a guarantee: each entry
// counts the calls running in it, and Remove waits until none is left, so once it returns the
// removed handler is not running and will not be called again. Two exceptions, where waiting
// would never end: a handler that removes itself does not wait for its own call, and a removal
// does not wait for a call whose thread is itself waiting, directly or through others, in a
// removal that waits for the caller (two handlers on two ports' threads removing each other):
// that call may still be finishing when Remove returns.
//
// A handler that throws does not take the list or the thread down: the exception is reported
// on the debug channel and the next handler runs.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "util/no_throw.h"

namespace zorvane {

// What every event list shares: one lock, and which threads wait in a Remove for which others,
// so that removals on different lists that wait for each other are seen.
struct EventListsState {
  std::mutex mutex;
  std::condition_variable changed;  // a call ended, or a removal started or stopped waiting
  std::map<std::thread::id, std::vector<std::thread::id>> removalWaitsFor;  // under mutex

  static EventListsState& Instance();
  // True when `from` waits in a removal, directly or through other waiting threads, for `to`.
  bool WaitsFor(std::thread::id from, std::thread::id to) const;
};

template <typename... Args>
class KTEventList {
 public:
  using Handler = void (*)(Args..., void* userData);

  bool Add(Handler handler, void* userData) {
    if (handler == nullptr) return false;
    std::lock_guard<std::mutex> lock(state_.mutex);
    for (const auto& entry : entries_) {
      if (entry->handler == handler) return false;
    }
    entries_.push_back(std::make_shared<Entry>(handler, userData));
    return true;
  }

  bool Remove(Handler handler) {
    if (handler == nullptr) return false;
    std::unique_lock<std::mutex> lock(state_.mutex);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [handler](const auto& entry) {
      return entry->handler == handler;
    });
    if (it == entries_.end()) return false;
    const std::shared_ptr<Entry> entry = *it;
    entries_.erase(it);
    entry->removed = true;
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
      std::vector<std::thread::id> waitFor;
      for (std::thread::id running : entry->running) {
        if (running != self && !state_.WaitsFor(running, self)) waitFor.push_back(running);
      }
      if (waitFor.empty()) break;
      state_.removalWaitsFor[self] = std::move(waitFor);
      state_.changed.notify_all();  // a removal waiting for this thread may stop waiting now
      state_.changed.wait(lock);
    }
    if (state_.removalWaitsFor.erase(self) > 0) state_.changed.notify_all();
    return true;
  }

  void Raise(Args... args) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    RunCatchingAll("event list", [&] {
      std::lock_guard<std::mutex> lock(state_.mutex);
      snapshot.assign(entries_.begin(), entries_.end());
    });
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& entry : snapshot) {
      {
        std::lock_guard<std::mutex> lock(state_.mutex);
        if (entry->removed) continue;
        if (!RunCatchingAll("event list", [&] { entry->running.push_back(self); })) continue;
      }
      RunCatchingAll("event handler", [&] { entry->handler(args..., entry->userData); });
      {
        std::lock_guard<std::mutex> lock(state_.mutex);
        entry->running.erase(std::find(entry->running.begin(), entry->running.end(), self));
      }
      state_.changed.notify_all();
    }
  }

 private:
  struct Entry {
    Entry(Handler h, void* data) : handler(h), userData(data) {}
    const Handler handler;
    void* const userData;
    bool removed = false;                  // under the shared mutex
    std::vector<std::thread::id> running;  // threads inside the handler now; under the mutex
  };

  EventListsState& state_ = EventListsState::Instance();
  std::list<std::shared_ptr<Entry>> entries_;  // under the shared mutex
};

}  // namespace zorvane
