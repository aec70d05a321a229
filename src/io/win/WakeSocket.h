// A socket that ends select() waits from another thread, as an eventfd does on Linux: a
// loopback datagram socket connected to itself. Signal sends it one byte, which makes it
// readable for every waiter until Drain empties it; a wait selects it together with the
// port's own socket.
#pragma once

#include <winsock2.h>

#include <atomic>

namespace zorvane {

class WakeSocket {
 public:
  WakeSocket() = default;
  ~WakeSocket();
  WakeSocket(const WakeSocket&) = delete;
  WakeSocket& operator=(const WakeSocket&) = delete;

  // Creates the socket on first use; later calls empty it. False (reported) when it cannot be
  // made.
  bool Prepare();
  // Makes the socket readable. Harmless when it is readable already or was never made.
  void Signal() const;
  // Takes every pending byte, so that the next wait waits.
  void Drain() const;
  // INVALID_SOCKET until Prepare succeeded.
  SOCKET Handle() const { return socket_; }

 private:
  // Made by the opening thread while others may signal.
  std::atomic<SOCKET> socket_{INVALID_SOCKET};
};

}  // namespace zorvane
