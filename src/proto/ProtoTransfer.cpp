#include "proto/ProtoTransfer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>

#include "api/KTPortHandle.h"
#include "proto/KTProtoPackage.h"

namespace zorvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPauseAfterFailedAttempt = std::chrono::milliseconds(100);
constexpr uint32_t kReadSpan = 256;

Clock::time_point After(Clock::time_point start, uint32_t ms) {
  return start + std::chrono::milliseconds(ms);
}

// Clears the queue once, then runs `attempt` up to maxRetry times while work may go on,
// pausing after every failed attempt.
bool WithRetries(KTPortHandle& handle, int32_t maxRetry, const std::function<bool()>& attempt) {
  handle.proto.clearQueue();
  const auto canWork = [&handle] { return CanWork(handle); };
  for (int32_t i = 0; i < maxRetry; ++i) {
    if (!canWork()) return false;
    if (attempt()) return true;
    handle.proto.Pause(Clock::now() + kPauseAfterFailedAttempt, canWork);
  }
  return false;
}

// Waits for the replies to the written requests, matching the oldest pending one first, all
// under one time-out measured from the end of sending.
bool CollectReplies(KTPortHandle& handle, uint16_t cmd, std::deque<uint32_t>& pending,
                    uint32_t recvTimeoutMs, std::vector<KTProtoPackage>* replies) {
  const auto deadline = After(Clock::now(), recvTimeoutMs);
  const auto canWork = [&handle] { return CanWork(handle); };
  while (!pending.empty() && canWork()) {
    auto reply = handle.proto.WaitAndTake(cmd, pending.front(), pending.size(), deadline, canWork);
    if (!reply) break;
    pending.pop_front();
    if (replies != nullptr) replies->push_back(std::move(*reply));
  }
  return pending.empty();
}

}  // namespace

bool CanWork(KTPortHandle& handle) {
  return handle.IsActivePortOpen() && handle.proto.IsWorkEnabled();
}

bool SendPacket(KTPortHandle& handle, uint8_t sendhead, uint16_t cmd, uint32_t para,
                const uint8_t* data, uint16_t dataLength, uint32_t sendTimeoutMs) {
  KTIO* port = handle.ActivePort();
  if (port == nullptr || (data == nullptr && dataLength > 0)) return false;
  const std::vector<uint8_t> packet = BuildProtoPacket(sendhead, cmd, para, data, dataLength);
  const auto length = static_cast<int32_t>(packet.size());
  return port->Write(packet.data(), length, sendTimeoutMs) == length;
}

bool ExchangeWithRetry(KTPortHandle& handle, uint8_t sendhead, uint16_t cmd, uint32_t para,
                       const uint8_t* data, uint16_t dataLength, uint32_t sendTimeoutMs,
                       uint32_t recvTimeoutMs, int32_t maxRetry, std::vector<uint8_t>* reply) {
  return WithRetries(handle, maxRetry, [&] {
    if (!CanWork(handle)) return false;
    if (!SendPacket(handle, sendhead, cmd, para, data, dataLength, sendTimeoutMs)) return false;
    std::deque<uint32_t> pending{para};
    std::vector<KTProtoPackage> replies;
    if (!CollectReplies(handle, cmd, pending, recvTimeoutMs, &replies)) return false;
    if (reply != nullptr) *reply = std::move(replies.front().data);
    return true;
  });
}

bool SendBlockWithRetry(KTPortHandle& handle, uint8_t sendhead, uint16_t cmd, uint32_t para,
                        const uint8_t* data, uint32_t dataLength, uint16_t packetSize,
                        uint32_t sendTimeoutMs, uint32_t recvTimeoutMs, int32_t maxRetry) {
  // A packet size of 0 could never advance through the block.
  if (dataLength > 0 && (data == nullptr || packetSize == 0)) return false;
  return WithRetries(handle, maxRetry, [&] {
    std::deque<uint32_t> pending;
    uint32_t offset = 0;
    while (CanWork(handle) && offset < dataLength) {
      const auto chunk = static_cast<uint16_t>(std::min<uint32_t>(dataLength - offset, packetSize));
      if (!SendPacket(handle, sendhead, cmd, para + offset, data + offset, chunk, sendTimeoutMs)) {
        break;
      }
      pending.push_back(para + offset);
      offset += chunk;
    }
    if (offset < dataLength) return false;
    return CollectReplies(handle, cmd, pending, recvTimeoutMs, nullptr);
  });
}

bool RecvBlockWithRetry(KTPortHandle& handle, uint8_t sendhead, uint16_t cmd, uint32_t para,
                        uint32_t sendTimeoutMs, uint32_t recvTimeoutMs, uint32_t dataLength,
                        std::vector<uint8_t>& received, int32_t maxRetry) {
  std::vector<KTProtoPackage> replies;
  const bool ok = WithRetries(handle, maxRetry, [&] {
    replies.clear();
    std::deque<uint32_t> pending;
    uint32_t offset = 0;
    while (CanWork(handle) && offset < dataLength) {
      if (!SendPacket(handle, sendhead, cmd, para + offset, nullptr, 0, sendTimeoutMs)) break;
      pending.push_back(para + offset);
      offset += std::min(dataLength - offset, kReadSpan);
    }
    if (offset < dataLength) return false;
    return CollectReplies(handle, cmd, pending, recvTimeoutMs, &replies);
  });
  if (!ok) return false;
  received.clear();
  for (const KTProtoPackage& reply : replies) {
    const size_t room = dataLength - received.size();
    const size_t take = std::min(room, reply.data.size());
    received.insert(received.end(), reply.data.begin(), reply.data.begin() + take);
    if (received.size() == dataLength) break;
  }
  return true;
}

}  // namespace zorvane
