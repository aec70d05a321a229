// A process-wide list of event handlers: entries in registration order, each handler at most
// once, called in order under the list's lock. The lock makes Remove a guarantee: once it
// returns, the removed handler is not running and will not be called again.
//
// A handler that raises the same event again on its own thread (a written-event handler that
// writes, say) is served from the list it is already walking; a handler that adds to or removes
// from the list that is calling it is refused instead of deadlocking.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include "util/debug_log.h"

namespace zorvane {

template <typename... Args>
class KTEventList {
 public:
  using Handler = void (*)(Args..., void* userData);

  bool Add(Handler handler, void* userData) {
    if (handler == nullptr || RaisingOnThisThread()) return RefuseReentry(handler);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.handler == handler) return false;
    }
    entries_.push_back({handler, userData});
    return true;
  }

  bool Remove(Handler handler) {
    if (handler == nullptr || RaisingOnThisThread()) return RefuseReentry(handler);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->handler == handler) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Raise(Args... args) {
    if (RaisingOnThisThread()) {  // the outer Raise on this thread holds the lock
      CallAll(args...);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    raisingThread_ = std::this_thread::get_id();
    CallAll(args...);
    raisingThread_ = std::thread::id();
  }

 private:
  struct Entry {
    Handler handler;
    void* userData;
  };

  bool RaisingOnThisThread() const { return raisingThread_ == std::this_thread::get_id(); }

  static bool RefuseReentry(Handler handler) {
    if (handler != nullptr) {
      debug::Printf("event handler list changed from inside its own handler; refused\n");
    }
    return false;
  }

  void CallAll(Args... args) {
    for (const Entry& entry : entries_)
      entry.handler(args..., entry.userData);
  }

  std::mutex mutex_;
  std::list<Entry> entries_;
  std::atomic<std::thread::id> raisingThread_{};
};

}  // namespace zorvane
