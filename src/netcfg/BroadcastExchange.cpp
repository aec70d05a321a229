#include "netcfg/BroadcastExchange.h"

#include <utility>

#include "util/debug_log.h"
#include "util/no_throw.h"

namespace zorvane {

bool OpenWithAnswerThread(KTUdpClientIO& port, const BroadcastEndpoint& endpoint, const char* who,
                          LibraryThread& answers, std::function<void()> receiveAnswers) {
  if (!port.OpenWithoutReader(endpoint.localAddress, endpoint.localPort, endpoint.destination,
                              endpoint.destinationPort)) {
    return false;
  }
  port.SetReuseAddress(true);
  port.SetBroadcast(true);
  port.SetReceiveTimeout(endpoint.receiveTimeoutMs);
  port.SetSendTimeout(endpoint.sendTimeoutMs);
  if (!answers.Start(
          [who, receive = std::move(receiveAnswers)] { RunCatchingAll(who, receive); })) {
    debug::Printf("%s: no answer thread\n", who);
    port.Close();
    return false;
  }
  return true;
}

}  // namespace zorvane
