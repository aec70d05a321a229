// The handle's input ring: data bytes received and not yet read by the caller. The receive path
// appends, callers read; readers wait on a condition that the receive path and a closing port
// signal instead of polling.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "io/ByteRing.h"

namespace zorvane {

class InputRing {
 public:
  // Appends under the ring lock; bytes that find the ring full are dropped.
  void Append(const uint8_t* data, int32_t count);
  // Wakes every waiting reader (new data, or the port closed).
  void Notify();

  // Copies up to `length` bytes, waiting until `timeout` has passed since the call, or
  // `keepWaiting` says no (checked whenever woken). Stops after `stopByte` when one is given.
  int32_t Read(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
               const std::function<bool()>& keepWaiting, const int* stopByte = nullptr);

  // Waits until `minimumBytes` are available, `timeoutMs` passed or `keepWaiting` says no
  // (checked whenever something arrived).
  void WaitForData(int32_t minimumBytes, uint32_t timeoutMs,
                   const std::function<bool()>& keepWaiting);

  int32_t Available();
  // Drops every byte received and not yet read (a query that starts afresh).
  void DiscardUnread();

 private:
  std::mutex mutex_;  // the ring lock
  std::condition_variable changed_;
  ByteRing ring_;
};

}  // namespace zorvane
