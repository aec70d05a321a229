// One UDP setting command (new address, new name, confirm): broadcasts the request, sends it
// again after every answer wait without an answer, and succeeds as soon as the addressed
// printer answers this very request. An answer thread reads the port; the sending side waits
// on a condition that the answer thread signals, so an answer ends the command at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "io/KTUdpClientIO.h"
#include "io/PlatformFactory.h"
#include "netcfg/BroadcastPackets.h"

namespace zorvane {

class KTUdpSettingCommand {
 public:
  static constexpr int32_t kAnswerBufferSize = 256;

  explicit KTUdpSettingCommand(broadcast::SettingRequest request);
  KTUdpSettingCommand(const KTUdpSettingCommand&) = delete;
  KTUdpSettingCommand& operator=(const KTUdpSettingCommand&) = delete;

  // True when the printer answered within `totalMs`.
  bool Run(const char* localAddress, uint16_t localPort, const char* destination,
           uint16_t destinationPort, uint32_t answerWaitMs, uint32_t totalMs);

 private:
  void ReceiveAnswers();
  void Signal();

  const broadcast::SettingRequest request_;
  const std::unique_ptr<KTUdpClientIO> portOwner_ = platform::NewUdpPort();
  KTUdpClientIO& port_ = *portOwner_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool success_ = false;       // under mutex_
  bool answersEnded_ = false;  // under mutex_: the answer thread left (port closed or failed)
};

}  // namespace zorvane
