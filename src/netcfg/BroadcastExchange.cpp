/*
 * Opens a broadcast port, sets its options and hands receiving to a new thread, closing the port
 * again if that thread cannot start.
 */
#include "netcfg/BroadcastExchange.h"

#include <system_error>
#include <utility>

#include "util/debug_log.h"
#include "util/no_throw.h"

namespace zorvane {

bool OpenWithAnswerThread(KTUdpClientIO& port, const BroadcastEndpoint& endpoint, const char* who,
                          std::thread& answers, std::function<void()> receiveAnswers) {
  if (!port.OpenWithoutReader(endpoint.localAddress, endpoint.localPort, endpoint.destination,
                              endpoint.destinationPort)) {
    return false;
  }
  port.SetReuseAddress(true);
  port.SetBroadcast(true);
  port.SetReceiveTimeout(endpoint.receiveTimeoutMs);
  port.SetSendTimeout(endpoint.sendTimeoutMs);
  try {
    // Started last, so that the thread's first receive comes after the options and time-outs are
    // set. The lambda keeps only the pointer `who`, so that text must outlive the thread.
    // `answers` must not be joinable yet, or the assignment terminates the program.
    answers =
        std::thread([who, receive = std::move(receiveAnswers)] { RunCatchingAll(who, receive); });
  } catch (const std::system_error& error) {
    debug::Printf("%s: no answer thread: %s\n", who, error.what());
    port.Close();
    return false;
  }
  return true;
}

}  // namespace zorvane
