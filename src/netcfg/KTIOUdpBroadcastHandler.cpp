/*
 * Runs a background thread that passes non-empty datagrams from an already opened UDP port to the
 * callback, until Stop or a failed receive ends the loop.
 */
#include "netcfg/KTIOUdpBroadcastHandler.h"

#include <memory>

#include "util/debug_log.h"
#include "util/no_throw.h"

namespace zorvane {

KTIOUdpBroadcastHandler::~KTIOUdpBroadcastHandler() {
  Stop();
}

void KTIOUdpBroadcastHandler::SetCallback(DatagramCallback callback, void* context) {
  callback_ = callback;
  context_ = context;
}

bool KTIOUdpBroadcastHandler::StartReceiving() {
  if (thread_.Joinable() || !port_.IsOpened()) return false;
  stop_ = false;
  if (!thread_.Start([this] { RunCatchingAll("broadcast receive", [this] { ReceiveLoop(); }); })) {
    debug::Printf("KTIOUdpBroadcastHandler: no receive thread\n");
    return false;
  }
  return true;
}

void KTIOUdpBroadcastHandler::Stop() {
  // Raised before the close, so a datagram received from here on fails the loop's second test of
  // the flag and is dropped.
  stop_ = true;
  port_.Close();  // wakes a receive in progress
  thread_.Join();
}

void KTIOUdpBroadcastHandler::ReceiveLoop() {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kReceiveBufferSize]);
  if (!buffer) return;
  while (!stop_ && port_.IsOpened()) {
    uint32_t sender = 0;
    uint16_t senderPort = 0;
    const int32_t n = port_.RecvFrom(buffer.get(), kReceiveBufferSize, &sender, &senderPort);
    if (n < 0) break;  // closed or failed
    if (n >= 1 && callback_ != nullptr && !stop_) {
      // The next receive overwrites this buffer, so the callback must copy whatever it keeps.
      callback_(buffer.get(), n, sender, senderPort, context_);
    }
  }
}

}  // namespace zorvane
