/*
 * Guards a byte ring with a mutex and a condition variable, so that readers can wait for bytes
 * with a time limit. Append wakes nobody; a Notify must follow it. The keepWaiting callbacks run
 * with the mutex held, so they must not call back into the same InputRing.
 */
#include "io/InputRing.h"

namespace zorvane {

void InputRing::Append(const uint8_t* data, int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bytes that find the ring full are dropped.
  for (int32_t i = 0; i < count; ++i)
    ring_.Push(data[i]);
}

// Passing through the mutex first ensures that a reader that has just tested keepWaiting is
// already waiting and gets the wake-up.
void InputRing::Notify() {
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

int32_t InputRing::Read(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
                        const std::function<bool()>& keepWaiting, const int* stopByte) {
  // One deadline covers the whole read, however many times it waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int32_t count = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (count < length && keepWaiting()) {
    uint8_t byte;
    if (ring_.Pop(byte)) {
      buffer[count++] = byte;
      if (stopByte != nullptr && byte == *stopByte) break;
      continue;
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && ring_.Empty()) break;
  }
  return count;
}

void InputRing::WaitForData(int32_t minimumBytes, uint32_t timeoutMs,
                            const std::function<bool()>& keepWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return static_cast<int32_t>(ring_.Size()) >= minimumBytes || !keepWaiting();
  });
}

int32_t InputRing::Available() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(ring_.Size());
}

void InputRing::DiscardUnread() {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.Clear();
}

}  // namespace zorvane
