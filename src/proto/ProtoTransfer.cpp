#include "proto/ProtoTransfer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>

#include "proto/KTProtoPackage.h"
#include "proto/ProtoLink.h"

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
bool WithRetries(ProtoLink& link, int32_t maxRetry, const std::function<bool()>& attempt) {
  link.Receiver().clearQueue();
  const auto canWork = [&link] { return CanWork(link); };
  for (int32_t i = 0; i < maxRetry; ++i) {
    if (!canWork()) return false;
    link.Receiver().StartAttempt();
    if (attempt()) return true;
    // The answer did not come: a damaged byte may hold the receiver inside a false packet,
    // which would swallow the replies to every further attempt.
    link.Receiver().AbandonHeldPacket();
    // A damaged reply shows that the printer is there and answering: the request goes out
    // again at once. Silence gets the pause, a printer that is busy may need it.
    if (link.Receiver().LastWaitEnd() == ReplyWaitEnd::kDamaged) continue;
    link.Receiver().Pause(Clock::now() + kPauseAfterFailedAttempt, canWork);
  }
  return false;
}

// Waits for the replies to the written requests, matching the oldest pending one first, all
// under one time-out measured from the end of sending.
bool CollectReplies(ProtoLink& link, uint16_t cmd, std::deque<uint32_t>& pending,
                    uint32_t recvTimeoutMs, std::vector<KTProtoPackage>* replies) {
  const auto deadline = After(Clock::now(), recvTimeoutMs);
  const auto canWork = [&link] { return CanWork(link); };
  const auto awaited = [&pending](uint32_t para) {
    return std::find(pending.begin(), pending.end(), para) != pending.end();
  };
  while (!pending.empty() && canWork()) {
    ReplyWait reply = link.Receiver().WaitAndTake(cmd, pending.front(), pending.size(), deadline,
                                                  canWork, awaited);
    if (!reply.package) break;
    pending.pop_front();
    if (replies != nullptr) replies->push_back(std::move(*reply.package));
  }
  return pending.empty();
}

}  // namespace

bool CanWork(ProtoLink& link) {
  return link.IsOpen() && link.Receiver().IsWorkEnabled();
}

bool SendPacket(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para, const uint8_t* data,
                uint16_t dataLength, uint32_t sendTimeoutMs) {
  if (data == nullptr && dataLength > 0) return false;
  const std::vector<uint8_t> packet = BuildProtoPacket(sendhead, cmd, para, data, dataLength);
  return link.WriteAll(packet.data(), static_cast<int32_t>(packet.size()), sendTimeoutMs);
}

bool ExchangeWithRetry(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para,
                       const uint8_t* data, uint16_t dataLength, uint32_t sendTimeoutMs,
                       uint32_t recvTimeoutMs, int32_t maxRetry, std::vector<uint8_t>* reply) {
  return WithRetries(link, maxRetry, [&] {
    if (!CanWork(link)) return false;
    if (!SendPacket(link, sendhead, cmd, para, data, dataLength, sendTimeoutMs)) return false;
    std::deque<uint32_t> pending{para};
    std::vector<KTProtoPackage> replies;
    if (!CollectReplies(link, cmd, pending, recvTimeoutMs, &replies)) return false;
    // The front element exists here, because CollectReplies returns true only after storing a
    // reply for the one pending para.
    if (reply != nullptr) *reply = std::move(replies.front().data);
    return true;
  });
}

bool SendBlockWithRetry(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para,
                        const uint8_t* data, uint32_t dataLength, uint16_t packetSize,
                        uint32_t sendTimeoutMs, uint32_t recvTimeoutMs, int32_t maxRetry) {
  // A packet size of 0 could never advance through the block.
  if (dataLength > 0 && (data == nullptr || packetSize == 0)) return false;
  return WithRetries(link, maxRetry, [&] {
    std::deque<uint32_t> pending;
    uint32_t offset = 0;
    while (CanWork(link) && offset < dataLength) {
      // The last packet may be shorter: 1000 bytes with a packet size of 400 go out as 400, 400
      // and 200, at para + 0, + 400 and + 800.
      const auto chunk = static_cast<uint16_t>(std::min<uint32_t>(dataLength - offset, packetSize));
      if (!SendPacket(link, sendhead, cmd, para + offset, data + offset, chunk, sendTimeoutMs)) {
        break;
      }
      pending.push_back(para + offset);
      offset += chunk;
    }
    if (offset < dataLength) return false;
    return CollectReplies(link, cmd, pending, recvTimeoutMs, nullptr);
  });
}

bool RecvBlockWithRetry(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para,
                        uint32_t sendTimeoutMs, uint32_t recvTimeoutMs, uint32_t dataLength,
                        std::vector<uint8_t>& received, int32_t maxRetry) {
  std::vector<KTProtoPackage> replies;
  const bool ok = WithRetries(link, maxRetry, [&] {
    // A failed attempt may have stored some replies already; kept, they would put their data into
    // the block twice.
    replies.clear();
    std::deque<uint32_t> pending;
    uint32_t offset = 0;
    while (CanWork(link) && offset < dataLength) {
      if (!SendPacket(link, sendhead, cmd, para + offset, nullptr, 0, sendTimeoutMs)) break;
      pending.push_back(para + offset);
      // For 600 bytes the offsets are 0, 256 and 512, and the last step adds only 88, so offset
      // ends exactly at dataLength.
      offset += std::min(dataLength - offset, kReadSpan);
    }
    if (offset < dataLength) return false;
    return CollectReplies(link, cmd, pending, recvTimeoutMs, &replies);
  });
  if (!ok) return false;
  // The caller's vector is touched only after success, so a failed read leaves its old content in
  // place.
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
