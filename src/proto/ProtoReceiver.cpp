#include "proto/ProtoReceiver.h"

#include <algorithm>
#include <cstring>

#include "util/clock.h"
#include "util/debug_log.h"

namespace zorvane {

ProtoReceiver::ProtoReceiver()
    : parser_([this](uint16_t cmd, uint32_t para, const uint8_t* data,
                     uint16_t length) { Queue(cmd, para, data, length); },
              [this](uint16_t cmd, uint32_t para) { NoteDamaged(cmd, para); }) {}

void ProtoReceiver::pushByte(uint8_t byte) {
  std::lock_guard<std::mutex> lock(parserMutex_);
  parser_.PushByte(byte);
}

void ProtoReceiver::AbandonHeldPacket() {
  std::lock_guard<std::mutex> lock(parserMutex_);
  parser_.AbandonHeldPacket();
}

void ProtoReceiver::PushDatagram(const uint8_t* data, int32_t count) {
  std::lock_guard<std::mutex> lock(parserMutex_);
  for (int32_t i = 0; i < count; ++i)
    parser_.PushByte(data[i]);
  parser_.AbandonHeldPacket();
}

void ProtoReceiver::SetChecks(bool on) {
  std::lock_guard<std::mutex> lock(parserMutex_);
  parser_.SetHeaderCheck(on);
  parser_.SetDataCheck(on);
}

void ProtoReceiver::Queue(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length) {
  KTProtoPackage package{cmd, para, std::vector<uint8_t>(data, data + length)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A device that sends packets nobody asks for must not fill the memory: past the bound the
    // oldest go. Requests empty the queue when they start and take their replies as they come.
    while (!queue_.empty() &&
           (queue_.size() >= kQueueLimit || queuedBytes_ + length > kQueueByteLimit)) {
      queuedBytes_ -= queue_.front().data.size();
      queue_.pop_front();
      if (dropped_++ % kDropReportEvery == 0) {
        debug::Printf("ProtoReceiver: reply queue full; %llu unclaimed packets dropped so far\n",
                      static_cast<unsigned long long>(dropped_));
      }
    }
    queuedBytes_ += length;
    queue_.push_back(std::move(package));
    if (cmd == kProtoCmdIdentify) {
      // The first bytes of the store are overwritten; the last byte always stays a terminator.
      std::memcpy(identification_, data, std::min<size_t>(length, kIdentificationSize - 1));
      identificationTimeMs_ = NowMs();
    }
  }
  changed_.notify_all();
}

void ProtoReceiver::NoteDamaged(uint16_t cmd, uint32_t para) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (damaged_.size() == kDamagedLimit) damaged_.pop_front();
    damaged_.emplace_back(cmd, para);
  }
  changed_.notify_all();
}

void ProtoReceiver::NoteRefused(const std::string& where) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    refused_ = true;
    refusedBy_ = where;
  }
  changed_.notify_all();
}

std::string ProtoReceiver::RefusedBy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusedBy_;
}

bool ProtoReceiver::TakeDamagedLocked(uint16_t cmd, const std::function<bool(uint32_t)>& awaited) {
  for (auto it = damaged_.begin(); it != damaged_.end(); ++it) {
    if (it->first == cmd && awaited && awaited(it->second)) {
      damaged_.erase(it);
      return true;
    }
  }
  return false;
}

void ProtoReceiver::clearQueue() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  queuedBytes_ = 0;
  damaged_.clear();
  refused_ = false;
  refusedBy_.clear();
}

size_t ProtoReceiver::QueueSize() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

std::optional<KTProtoPackage> ProtoReceiver::takeMatch(uint16_t cmd, uint32_t para) {
  std::lock_guard<std::mutex> lock(mutex_);
  return TakeMatchLocked(cmd, para);
}

std::optional<KTProtoPackage> ProtoReceiver::TakeMatchLocked(uint16_t cmd, uint32_t para) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->cmd == cmd && it->para == para) {
      KTProtoPackage match = std::move(*it);
      queuedBytes_ -= match.data.size();
      queue_.erase(it);
      return match;
    }
  }
  return std::nullopt;
}

ReplyWait ProtoReceiver::WaitAndTake(uint16_t cmd, uint32_t para, size_t minimumQueueSize,
                                     std::chrono::steady_clock::time_point deadline,
                                     const std::function<bool()>& keepGoing,
                                     const std::function<bool(uint32_t)>& awaited) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The queue never holds more than its limit, so more cannot be waited for.
  const size_t needed = std::min(minimumQueueSize, kQueueLimit);
  bool timedOut = false;
  const auto ended = [this](ReplyWait wait) {
    lastWaitEnd_ = wait.end;
    return wait;
  };
  while (true) {
    if (queue_.size() >= needed) {
      if (auto match = TakeMatchLocked(cmd, para))
        return ended({std::move(match), ReplyWaitEnd::kReply});
    }
    // Only a new package, a damaged one, a refusal, a cleared work flag or a closed port
    // changes the answer.
    if (TakeDamagedLocked(cmd, awaited)) return ended({std::nullopt, ReplyWaitEnd::kDamaged});
    if (refused_) {
      refused_ = false;
      return ended({std::nullopt, ReplyWaitEnd::kRefused});
    }
    if (!keepGoing()) return ended({std::nullopt, ReplyWaitEnd::kStopped});
    if (timedOut) return ended({std::nullopt, ReplyWaitEnd::kTimedOut});
    timedOut = changed_.wait_until(lock, deadline) == std::cv_status::timeout;
  }
}

void ProtoReceiver::Pause(std::chrono::steady_clock::time_point until,
                          const std::function<bool()>& keepGoing) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (keepGoing() && changed_.wait_until(lock, until) != std::cv_status::timeout) {
  }
}

void ProtoReceiver::Notify() {
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

void ProtoReceiver::SetWorkEnabled(bool enabled) {
  workEnabled_ = enabled;
  Notify();
}

std::string ProtoReceiver::IdentificationText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::string(identification_);
}

uint64_t ProtoReceiver::IdentificationTimeMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return identificationTimeMs_;
}

}  // namespace zorvane
