#include "netcfg/KTAirKissContext.h"

#include <chrono>
#include <random>
#include <vector>

#include "netcfg/AirKissEncoding.h"
#include "netcfg/BroadcastExchange.h"
#include "util/clock.h"
#include "util/debug_log.h"

namespace zorvane {

KTAirKissContext& KTAirKissContext::Instance() {
  static KTAirKissContext context;
  return context;
}

void KTAirKissContext::Cancel() {
  cancel_ = true;
  { std::lock_guard<std::mutex> lock(stateMutex_); }
  changed_.notify_all();
}

void KTAirKissContext::CountAnswers() {
  uint8_t buffer[kAnswerBufferSize];
  while (!stop_ && !cancel_ && port_.IsOpened()) {
    const int32_t n = port_.RecvFrom(buffer, sizeof buffer, nullptr, nullptr);
    if (n < 0) break;
    uint32_t matches = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (buffer[i] == random_) ++matches;
    }
    if (matches == 0) continue;
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Matches add up over datagrams: three with 8 each give 8, 16 and 24, and the third passes the
    // threshold of 20.
    answerCount_ += matches;
    if (answerCount_ >= kAnswerThreshold) {
      success_ = true;
      changed_.notify_all();
      break;
    }
  }
}

bool KTAirKissContext::Configure(const char* ssid, const char* password, uint32_t timeoutMs) {
  std::lock_guard<std::mutex> configuration(configurationMutex_);
  cancel_ = false;
  stop_ = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    success_ = false;
    answerCount_ = 0;
  }
  if (ssid == nullptr) return false;
  {
    std::random_device device;
    random_ = static_cast<uint8_t>(device() & 0xFF);
  }
  const std::vector<uint16_t> lengths =
      airkiss::EncodeLengths(ssid, password != nullptr ? password : "", random_);
  if (lengths.empty()) {
    debug::Printf(
        "KTAirKissContext: a network name of 1 to 32 bytes and a password of at most "
        "64 bytes are needed\n");
    return false;
  }
  LibraryThread answers;
  if (!OpenWithAnswerThread(
          port_, {"0.0.0.0", kPort, "255.255.255.255", kPort, kSocketTimeoutMs, kSocketTimeoutMs},
          "KTAirKissContext", answers, [this] { CountAnswers(); })) {
    return false;
  }

  const std::vector<uint8_t> zeros(512, 0);
  const WholeSecondDeadline deadline(timeoutMs);
  std::unique_lock<std::mutex> lock(stateMutex_);
  const auto finished = [&] { return Cancelled() || success_ || deadline.Passed(); };
  while (!finished() && port_.IsOpened()) {
    for (size_t next = 0; next < lengths.size() && !finished() && port_.IsOpened();) {
      lock.unlock();
      const int32_t size = lengths[next];
      if (port_.Write(zeros.data(), size, kSocketTimeoutMs) == size) ++next;
      lock.lock();
      changed_.wait_for(lock, kDatagramPause, [this] { return Cancelled() || success_; });
    }
  }
  lock.unlock();

  stop_ = true;
  port_.Close();  // ends the answer thread's receive at once
  answers.Join();
  lock.lock();
  return success_;
}

}  // namespace zorvane
