// The one system handle of an open port (a descriptor, a Windows handle, a socket), shared by
// the port's calls: each read, write or wait holds it open while it runs (a Use), so that a
// close on another thread never closes it under them. Releasing stops new uses, wakes the
// waiting ones, waits until the last has left and only then closes the handle.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace zorvane {

template <typename Handle>
class DeviceSlot {
 public:
  // `none`: the value that is no handle (-1, INVALID_HANDLE_VALUE, INVALID_SOCKET).
  explicit DeviceSlot(Handle none) : none_(none), handle_(none) {}
  DeviceSlot(const DeviceSlot&) = delete;
  DeviceSlot& operator=(const DeviceSlot&) = delete;

  // One call inside the handle. Converts to false when there is none or it is being closed.
  class Use {
   public:
    explicit Use(DeviceSlot& slot) : slot_(slot), handle_(slot.Enter()) {}
    ~Use() {
      if (handle_ != slot_.none_) slot_.Leave();
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return handle_ != slot_.none_; }
    Handle handle() const { return handle_; }

   private:
    DeviceSlot& slot_;
    Handle handle_;
  };

  // From now on the calls use `handle`; `path` names it in failure reports.
  void Attach(Handle handle, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    handle_ = handle;
    path_ = path;
    closing_ = false;
  }
  std::string Path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
  }
  // True when a wait inside the handle must end because it is being closed.
  bool Closing() const { return closing_; }

  // Stops new uses, calls `wake()` (with the slot locked) so that waiting uses return, waits
  // until none is left and closes the handle with `close(handle)`. Nothing when there is none.
  template <typename Wake, typename Close>
  void Release(Wake wake, Close close) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (handle_ == none_) return;
    closing_ = true;
    wake();
    idle_.wait(lock, [this] { return users_ == 0; });
    if (handle_ != none_) {  // a concurrent release may have closed it while this one waited
      close(handle_);
      handle_ = none_;
    }
  }

 private:
  Handle Enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle_ == none_ || closing_) return none_;
    ++users_;
    return handle_;
  }
  void Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--users_ == 0) idle_.notify_all();
  }

  const Handle none_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  Handle handle_;     // under mutex_
  std::string path_;  // under mutex_
  int users_ = 0;     // the uses inside handle_; under mutex_
  std::atomic<bool> closing_{false};
};

}  // namespace zorvane
