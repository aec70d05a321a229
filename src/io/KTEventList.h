// A process-wide list of event handlers: entries in registration order, each handler at most
// once, called in order.
//
// Handlers run on a snapshot of the list without the list's lock held, so a handler may call
// anything, including Add, Remove and closing another port, and a slow handler on one port's
// thread does not hold up the events of another. Remove is still a guarantee: each entry
// counts the calls running in it, and Remove waits until none is left, so once it returns the
// removed handler is not running and will not be called again. A handler that removes itself
// does not wait for its own call.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zorvane {

template <typename... Args>
class KTEventList {
 public:
  using Handler = void (*)(Args..., void* userData);

  bool Add(Handler handler, void* userData) {
    if (handler == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry->handler == handler) return false;
    }
    entries_.push_back(std::make_shared<Entry>(handler, userData));
    return true;
  }

  bool Remove(Handler handler) {
    if (handler == nullptr) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [handler](const auto& entry) {
      return entry->handler == handler;
    });
    if (it == entries_.end()) return false;
    const std::shared_ptr<Entry> entry = *it;
    entries_.erase(it);
    entry->removed = true;
    const std::thread::id self = std::this_thread::get_id();
    finished_.wait(lock, [&] {
      return std::all_of(entry->running.begin(), entry->running.end(),
                         [self](std::thread::id id) { return id == self; });
    });
    return true;
  }

  void Raise(Args... args) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot.assign(entries_.begin(), entries_.end());
    }
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& entry : snapshot) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (entry->removed) continue;
        entry->running.push_back(self);
      }
      entry->handler(args..., entry->userData);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        entry->running.erase(std::find(entry->running.begin(), entry->running.end(), self));
      }
      finished_.notify_all();
    }
  }

 private:
  struct Entry {
    Entry(Handler h, void* data) : handler(h), userData(data) {}
    const Handler handler;
    void* const userData;
    bool removed = false;                  // under mutex_
    std::vector<std::thread::id> running;  // threads inside the handler now; under mutex_
  };

  std::mutex mutex_;
  std::condition_variable finished_;  // a call of some entry ended
  std::list<std::shared_ptr<Entry>> entries_;
};

}  // namespace zorvane
