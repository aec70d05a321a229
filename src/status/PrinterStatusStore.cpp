/*
 * Turns status packets into one shared set of latest values and wakes the threads waiting on them.
 * Apply updates the fields under the mutex, mirrors the error status into an atomic for readers
 * that skip the lock, and then notifies. WaitFor tests its conditions under the same mutex.
 */
#include "status/PrinterStatusStore.h"

#include <algorithm>

#include "util/clock.h"

namespace zorvane {

PrinterEventArgs PrinterStatusStore::Apply(const StatusPacket& packet) {
  PrinterEventArgs event;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    PrinterStatusValues& v = values_;
    const uint64_t now = NowMs();
    // Never 0, which stands for "no status yet".
    const uint64_t elapsedClock = std::max<uint64_t>(MonotonicMs(), 1);
    switch (packet.Type()) {
      case 0:
        // Only the low byte is replaced, since type 6 packets supply bits 8 to 23: 0x020100 with a
        // payload byte of 0x04 becomes 0x020104.
        v.errorStatus = (v.errorStatus & ~uint64_t{0xFF}) | packet.Payload(3);
        v.infoStatus = (v.infoStatus & ~uint64_t{0xFF}) | packet.Payload(2);
        v.reportLevel = static_cast<uint16_t>(packet.Payload(4) << 8 | packet.Payload(5));
        v.statusTimeMs = now;
        v.statusMonotonicMs = elapsedClock;
        event = {PrinterEvent::kStatus, v.errorStatus, v.infoStatus, 0};
        break;
      case 1:
        v.reportedAnswer = static_cast<uint32_t>(packet.Payload(1) << 8 | packet.Payload(2));
        v.dotsPerMm = packet.Payload(3);
        v.resolution1 = packet.Payload(4);
        v.resolution2 = packet.Payload(5);
        v.resolutionTimeMs = now;
        break;
      case 2:
        // The printed count arrives low byte first, the received count of type 3 high byte first:
        // payload 01 02 00 00 means 513 here but 0x01020000 there.
        v.printedCount = static_cast<uint32_t>(packet.Payload(1)) |
                         static_cast<uint32_t>(packet.Payload(2)) << 8 |
                         static_cast<uint32_t>(packet.Payload(3)) << 16 |
                         static_cast<uint32_t>(packet.Payload(4)) << 24;
        v.printedTimeMs = now;
        event = {PrinterEvent::kPrinted, 0, 0, v.printedCount};
        break;
      case 3:
        v.receivedCount = static_cast<uint32_t>(packet.Payload(1)) << 24 |
                          static_cast<uint32_t>(packet.Payload(2)) << 16 |
                          static_cast<uint32_t>(packet.Payload(3)) << 8 |
                          static_cast<uint32_t>(packet.Payload(4));
        v.receivedTimeMs = now;
        event = {PrinterEvent::kReceived, 0, 0, v.receivedCount};
        break;
      case 4:
        // The cast makes the byte signed, so 0xFF is stored as -1.
        v.labelAdjustment2 = static_cast<int8_t>(packet.Payload(1));
        v.labelAdjustment1 = static_cast<int8_t>(packet.Payload(2));
        v.labelAdjustmentTimeMs = now;
        break;
      case 6:
        v.errorStatus = (v.errorStatus & ~uint64_t{0xFFFF00}) | uint64_t{packet.Payload(2)} << 8 |
                        uint64_t{packet.Payload(1)} << 16;
        v.statusTimeMs = now;
        v.statusMonotonicMs = elapsedClock;
        event = {PrinterEvent::kStatus, v.errorStatus, v.infoStatus, 0};
        break;
      default:  // valid, carries nothing this library uses
        break;
    }
    // Stored while the mutex is held, so that concurrent calls cannot leave the atomic with an
    // older value than the one in values_.
    errorStatus_ = v.errorStatus;
  }
  changed_.notify_all();
  return event;
}

PrinterStatusValues PrinterStatusStore::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

void PrinterStatusStore::SetExpectedAnswer(uint32_t answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.expectedAnswer = answer;
}

bool PrinterStatusStore::WaitFor(std::chrono::milliseconds timeout,
                                 const std::function<bool(const PrinterStatusValues&)>& accepted,
                                 const std::function<bool()>& keepWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait also reports true when keepWaiting failed, so the values are tested once more to tell
  // acceptance from giving up.
  return changed_.wait_for(lock, timeout, [&] { return accepted(values_) || !keepWaiting(); }) &&
         accepted(values_);
}

// Passing through the mutex keeps the wake-up from falling between a waiter's test and its sleep,
// where it would be lost.
void PrinterStatusStore::Notify() {
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

}  // namespace zorvane
