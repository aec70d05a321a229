// The start shared by the commands that broadcast a request and collect answers on their own
// thread (the setting commands, AirKiss): a socket without a reader, address reuse and
// broadcast on, both time-outs, and the answer thread.
#pragma once

#include <cstdint>
#include <functional>

#include "io/KTUdpClientIO.h"
#include "util/library_thread.h"

namespace zorvane {

struct BroadcastEndpoint {
  const char* localAddress;
  uint16_t localPort;
  const char* destination;
  uint16_t destinationPort;
  uint32_t receiveTimeoutMs;
  uint32_t sendTimeoutMs;
};

// Opens `port` and starts `receiveAnswers` on `answers`. False, with the port closed and the
// reason on the debug channel (`who` names the caller), when either fails.
bool OpenWithAnswerThread(KTUdpClientIO& port, const BroadcastEndpoint& endpoint, const char* who,
                          LibraryThread& answers, std::function<void()> receiveAnswers);

}  // namespace zorvane
