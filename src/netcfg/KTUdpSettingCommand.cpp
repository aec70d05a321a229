#include "netcfg/KTUdpSettingCommand.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "netcfg/BroadcastExchange.h"
#include "util/clock.h"
#include "util/debug_log.h"

namespace zorvane {

KTUdpSettingCommand::KTUdpSettingCommand(broadcast::SettingRequest request)
    : request_(std::move(request)) {}

void KTUdpSettingCommand::Signal() {
  changed_.notify_all();
}

void KTUdpSettingCommand::ReceiveAnswers() {
  uint8_t buffer[kAnswerBufferSize];
  while (!stop_ && port_.IsOpened()) {
    const int32_t n = port_.RecvFrom(buffer, sizeof buffer, nullptr, nullptr);
    if (n < 0) break;
    if (n > 0 && broadcast::IsSettingAnswer(request_, buffer, static_cast<size_t>(n))) {
      std::lock_guard<std::mutex> lock(mutex_);
      success_ = true;
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answersEnded_ = true;
  }
  Signal();
}

bool KTUdpSettingCommand::Run(const char* localAddress, uint16_t localPort, const char* destination,
                              uint16_t destinationPort, uint32_t answerWaitMs, uint32_t totalMs) {
  LibraryThread answers;
  if (!OpenWithAnswerThread(
          port_, {localAddress, localPort, destination, destinationPort, answerWaitMs, totalMs},
          "KTUdpSettingCommand", answers, [this] { ReceiveAnswers(); })) {
    return false;
  }

  // Elapsed time is counted in whole milliseconds: a total of 0 still sends once and waits for
  // its answer. The wait after a send always runs its full length, past total_ms if need be,
  // so an answer to the last request is not lost.
  const auto start = std::chrono::steady_clock::now();
  const auto elapsedMs = [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  const auto length = static_cast<int32_t>(request_.bytes.size());
  std::unique_lock<std::mutex> lock(mutex_);
  while (!success_ && !answersEnded_ && elapsedMs() <= static_cast<int64_t>(totalMs)) {
    lock.unlock();
    const int32_t written = port_.Write(request_.bytes.data(), length, totalMs);
    lock.lock();
    if (written < length) {
      debug::Printf("KTUdpSettingCommand: the request could not be sent\n");
      break;
    }
    const auto waitEnd = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(std::max<uint32_t>(answerWaitMs, 1));
    changed_.wait_until(lock, waitEnd, [this] { return success_ || answersEnded_; });
  }
  lock.unlock();

  stop_ = true;
  port_.Close();  // ends the answer thread's receive at once
  answers.Join();
  lock.lock();
  return success_;
}

}  // namespace zorvane
