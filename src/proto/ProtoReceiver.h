// The firmware-protocol receive state of one port handle: the packet parser fed with every
// received byte, the queue of received packages waiting for the request they answer, the
// device's identification text, and the work-enabled flag that lets another thread stop a
// running transfer. Requests wait on a condition that queuing a package, clearing the flag or
// closing the port signals.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "proto/KTProtoPackage.h"
#include "proto/KTProtoPacketParser.h"

namespace zorvane {

// How a wait for a reply ended.
enum class ReplyWaitEnd {
  kReply,     // the awaited package came
  kTimedOut,  // nothing that answers the request came in time
  kStopped,   // the port closed or work was disabled
  kDamaged,   // a reply to an awaited request came but failed its check
  kRefused,   // the network said that nothing listens at the printer's address
};

struct ReplyWait {
  std::optional<KTProtoPackage> package;
  ReplyWaitEnd end = ReplyWaitEnd::kTimedOut;
};

class ProtoReceiver {
 public:
  static constexpr size_t kIdentificationSize = 256;
  // The reply queue keeps at most this many packages and data bytes; older ones are dropped.
  static constexpr size_t kQueueLimit = 512;
  static constexpr size_t kQueueByteLimit = 4u << 20;

  ProtoReceiver();

  // Receiving thread: one received byte.
  void pushByte(uint8_t byte);
  // A request's wait ended without its answer: whatever packet the parser is in the middle of
  // cannot be trusted to end (a damaged byte may have made a false start with a long length),
  // so it is given up and the bytes after its start are searched again.
  void AbandonHeldPacket();
  // Receiving thread of a datagram transport: one whole datagram, parsed on its own. What it
  // leaves unfinished is given up, never joined to the next datagram.
  void PushDatagram(const uint8_t* data, int32_t count);
  // Datagram transports deliver whole packets and have their own checks.
  void SetChecks(bool on);

  void clearQueue();
  size_t QueueSize();
  // Removes and returns the oldest package with this cmd and para.
  std::optional<KTProtoPackage> takeMatch(uint16_t cmd, uint32_t para);

  // Waits until the queue holds at least `minimumQueueSize` packages and one of them matches
  // cmd and para, then removes and returns the oldest match. Gives up when `keepGoing` no
  // longer holds or the deadline passes, and at once when a damaged packet whose header names
  // `cmd` and a para that `awaited` accepts arrived (the reply will not come whole), or when
  // the network refused the requests.
  ReplyWait WaitAndTake(uint16_t cmd, uint32_t para, size_t minimumQueueSize,
                        std::chrono::steady_clock::time_point deadline,
                        const std::function<bool()>& keepGoing,
                        const std::function<bool(uint32_t para)>& awaited);
  // The transport says that nothing listens where the requests go (`where`, "HOST:PORT").
  void NoteRefused(const std::string& where);
  // Where the last refusal came from; "" when none came since the queue was last cleared.
  std::string RefusedBy();
  // How the last wait for a reply ended.
  ReplyWaitEnd LastWaitEnd() const { return lastWaitEnd_; }
  // An attempt that fails before it waits (its write failed) ended without any answer.
  void StartAttempt() { lastWaitEnd_ = ReplyWaitEnd::kTimedOut; }
  // Waits until `until`, or less when `keepGoing` stops holding.
  void Pause(std::chrono::steady_clock::time_point until, const std::function<bool()>& keepGoing);
  // Wakes every waiter (work disabled, port closed).
  void Notify();

  void SetWorkEnabled(bool enabled);
  bool IsWorkEnabled() const { return workEnabled_; }

  // The identification text (up to the first zero byte) and the time of its last update.
  std::string IdentificationText();
  uint64_t IdentificationTimeMs();

 private:
  void Queue(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length);
  void NoteDamaged(uint16_t cmd, uint32_t para);
  // Removes and reports the first damaged-packet notice that names cmd and an awaited para.
  bool TakeDamagedLocked(uint16_t cmd, const std::function<bool(uint32_t)>& awaited);
  std::optional<KTProtoPackage> TakeMatchLocked(uint16_t cmd, uint32_t para);

  // The parser lock: the receiving thread and a request giving up a held packet. Taken before
  // the packet lock (a completed packet is queued under both), never after it.
  std::mutex parserMutex_;
  KTProtoPacketParser parser_;
  std::mutex mutex_;  // the packet lock: queue and identification store
  std::condition_variable changed_;
  std::deque<KTProtoPackage> queue_;
  size_t queuedBytes_ = 0;  // data bytes in queue_
  uint64_t dropped_ = 0;
  static constexpr uint64_t kDropReportEvery = 10000;
  // Damaged packets not yet claimed by a wait (cmd, para), oldest first, at most this many.
  static constexpr size_t kDamagedLimit = 64;
  std::deque<std::pair<uint16_t, uint32_t>> damaged_;
  bool refused_ = false;  // a refusal not yet claimed by a wait
  std::string refusedBy_;
  std::atomic<ReplyWaitEnd> lastWaitEnd_{ReplyWaitEnd::kReply};
  char identification_[kIdentificationSize] = {};
  uint64_t identificationTimeMs_ = 0;
  std::atomic<bool> workEnabled_{false};
};

}  // namespace zorvane
