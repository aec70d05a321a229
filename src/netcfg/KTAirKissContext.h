// AirKiss Wi-Fi provisioning: one context for the whole library, one configuration at a time.
// The sender broadcasts the encoded lengths from UDP port 10000 to port 10000, one datagram per
// 5 ms at most; an answer thread counts the bytes equal to the session's random byte that the
// device sends back, and 20 of them are success. A cancel or an answer ends the pacing wait at
// once (a condition variable, not a sleep).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "io/KTUdpClientIO.h"
#include "io/PlatformFactory.h"

namespace zorvane {

class KTAirKissContext {
 public:
  static constexpr uint16_t kPort = 10000;
  static constexpr uint32_t kAnswerThreshold = 20;
  static constexpr int32_t kAnswerBufferSize = 256;
  static constexpr uint32_t kSocketTimeoutMs = 1000;
  static constexpr auto kDatagramPause = std::chrono::milliseconds(5);

  static KTAirKissContext& Instance();

  // The whole configuration; true when the device answered.
  bool Configure(const char* ssid, const char* password, uint32_t timeoutMs);
  void Cancel();

 private:
  KTAirKissContext() = default;
  void CountAnswers();
  bool Cancelled() const { return cancel_; }

  std::mutex configurationMutex_;  // held for a whole configuration
  const std::unique_ptr<KTUdpClientIO> portOwner_ = platform::NewUdpPort();
  KTUdpClientIO& port_ = *portOwner_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> stop_{false};
  std::mutex stateMutex_;
  std::condition_variable changed_;
  bool success_ = false;      // under stateMutex_
  uint32_t answerCount_ = 0;  // under stateMutex_
  uint8_t random_ = 0;
};

}  // namespace zorvane
