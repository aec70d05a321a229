// A broadcast endpoint: a UDP port opened by its owner without the background reader, and a
// receive thread that hands every datagram to a callback. Stopping closes the port, which
// wakes the thread's receive at once, and waits for the thread to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "io/KTUdpClientIO.h"
#include "io/PlatformFactory.h"
#include "util/library_thread.h"

namespace zorvane {

// A datagram of 1 byte or more, its sender (network byte order) and the sender's port as
// carried (network byte order).
using DatagramCallback = void (*)(const uint8_t* data, int32_t length, uint32_t sender,
                                  uint16_t senderPort, void* context);

class KTIOUdpBroadcastHandler {
 public:
  static constexpr int32_t kReceiveBufferSize = 4096;

  KTIOUdpBroadcastHandler() = default;
  virtual ~KTIOUdpBroadcastHandler();
  KTIOUdpBroadcastHandler(const KTIOUdpBroadcastHandler&) = delete;
  KTIOUdpBroadcastHandler& operator=(const KTIOUdpBroadcastHandler&) = delete;

  KTUdpClientIO& Port() { return port_; }
  // Before StartReceiving.
  void SetCallback(DatagramCallback callback, void* context);
  // Starts the receive thread on the open port. False when the thread cannot be started.
  bool StartReceiving();
  // Sets the stop flag, closes the port and waits for the receive thread. Idempotent.
  void Stop();

 private:
  void ReceiveLoop();

  std::atomic<bool> stop_{false};
  const std::unique_ptr<KTUdpClientIO> portOwner_ = platform::NewUdpPort();
  KTUdpClientIO& port_ = *portOwner_;
  DatagramCallback callback_ = nullptr;
  void* context_ = nullptr;
  LibraryThread thread_;
};

}  // namespace zorvane
