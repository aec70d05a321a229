// The latest values a printer reported in its status packets, kept per handle under the status
// lock. Applying a packet returns the printer event it calls for; the caller raises it after
// the lock is released.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "status/KTStatusPacketParser.h"

namespace zorvane {

struct PrinterStatusValues {
  uint32_t expectedAnswer = 0;
  uint32_t reportedAnswer = 0;
  uint8_t resolution1 = 0;
  uint8_t resolution2 = 0;
  uint8_t dotsPerMm = 0;
  uint64_t resolutionTimeMs = 0;
  uint64_t errorStatus = 0;
  uint64_t infoStatus = 0;
  uint16_t reportLevel = 0;
  uint64_t statusTimeMs = 0;       // wall clock, as reported to callers
  uint64_t statusMonotonicMs = 0;  // the same moment on the monotonic clock; 0: none yet
  int8_t labelAdjustment1 = 0;
  int8_t labelAdjustment2 = 0;
  uint64_t labelAdjustmentTimeMs = 0;
  uint32_t receivedCount = 0;
  uint64_t receivedTimeMs = 0;
  uint32_t printedCount = 0;
  uint64_t printedTimeMs = 0;
};

enum class PrinterEvent { kNone, kStatus, kPrinted, kReceived };

struct PrinterEventArgs {
  PrinterEvent kind = PrinterEvent::kNone;
  uint64_t errorStatus = 0;
  uint64_t infoStatus = 0;
  uint32_t count = 0;
};

class PrinterStatusStore {
 public:
  PrinterEventArgs Apply(const StatusPacket& packet);

  PrinterStatusValues Snapshot() const;
  // The error status without taking the status lock (for waits under other locks).
  uint64_t ErrorStatus() const { return errorStatus_; }
  void SetExpectedAnswer(uint32_t answer);

  // Waits until `accepted` holds for the values, `keepWaiting` fails or the time is up.
  bool WaitFor(std::chrono::milliseconds timeout,
               const std::function<bool(const PrinterStatusValues&)>& accepted,
               const std::function<bool()>& keepWaiting);
  // Wakes waiters (the port closed).
  void Notify();

 private:
  mutable std::mutex mutex_;  // the status lock
  std::condition_variable changed_;
  PrinterStatusValues values_;
  std::atomic<uint64_t> errorStatus_{0};
};

}  // namespace zorvane
