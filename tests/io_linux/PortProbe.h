// Observers for a port's callbacks in port-level tests: what the received callback saw (and on
// which thread), whether the closed callback ran, and when the quiet callback ran.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "io/KTIOBase.h"

namespace zorvane::test {

class PortProbe {
 public:
  void Attach(KTIOBase& port) {
    port.SetReceivedCallback(&PortProbe::OnReceived, this);
    port.SetClosedCallback(&PortProbe::OnClosed, this);
    port.SetQuietCallback(&PortProbe::OnQuiet, this);
  }

  // Waits until the received callback has seen `total` bytes in all.
  bool WaitForReceived(size_t total, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.size() >= total; });
  }
  bool WaitForClosed(int timeoutMs = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return closedCalls_ > 0; });
  }

  // Waits until the quiet callback has run `calls` times in all.
  bool WaitForQuiet(int calls, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return quietCalls_ >= calls; });
  }
  int QuietCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return quietCalls_;
  }
  // How many bytes the received callback had seen when the quiet callback last ran, and on
  // which thread it ran.
  size_t ReceivedAtQuiet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return receivedAtQuiet_;
  }
  std::thread::id QuietThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return quietThread_;
  }

  std::vector<uint8_t> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::thread::id ReceiveThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return receiveThread_;
  }
  int ClosedCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closedCalls_;
  }

  // Runs inside the received callback, after the chunk was recorded. May be set while the
  // reader runs.
  void SetOnReceived(void (*reaction)(void* context), void* context) {
    std::lock_guard<std::mutex> lock(mutex_);
    onReceived_ = reaction;
    onReceivedContext_ = context;
  }

 private:
  static void OnReceived(const uint8_t* data, int32_t count, void* context) {
    auto* probe = static_cast<PortProbe*>(context);
    void (*reaction)(void*) = nullptr;
    void* reactionContext = nullptr;
    {
      std::lock_guard<std::mutex> lock(probe->mutex_);
      probe->received_.insert(probe->received_.end(), data, data + count);
      probe->receiveThread_ = std::this_thread::get_id();
      reaction = probe->onReceived_;
      reactionContext = probe->onReceivedContext_;
      probe->changed_.notify_all();
    }
    if (reaction != nullptr) reaction(reactionContext);
  }
  static void OnQuiet(void* context) {
    auto* probe = static_cast<PortProbe*>(context);
    std::lock_guard<std::mutex> lock(probe->mutex_);
    ++probe->quietCalls_;
    probe->receivedAtQuiet_ = probe->received_.size();
    probe->quietThread_ = std::this_thread::get_id();
    probe->changed_.notify_all();
  }
  static void OnClosed(void* context) {
    auto* probe = static_cast<PortProbe*>(context);
    std::lock_guard<std::mutex> lock(probe->mutex_);
    ++probe->closedCalls_;
    probe->changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> received_;
  std::thread::id receiveThread_;
  int closedCalls_ = 0;
  void (*onReceived_)(void* context) = nullptr;
  void* onReceivedContext_ = nullptr;
  int quietCalls_ = 0;
  size_t receivedAtQuiet_ = 0;
  std::thread::id quietThread_;
};

}  // namespace zorvane::test
