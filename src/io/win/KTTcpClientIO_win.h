// The TCP port on Windows: a client connection to a printer's raw-print port (normally 9100),
// read by the background reader.
//
// Connecting is bounded by the caller's connect time-out (a non-blocking connect waited for in
// select). When the printer closes its side, the reader says so on the debug channel, reading
// stops, and the port is closed on a close thread as for a failed read, so that a handle on it
// closes by itself. Closing the port first shuts down the sending side and gives the printer
// the close wait (3 s, counted in whole seconds) to close its side; after that the socket is
// closed anyway. Winsock does not tell how much of the send queue the printer acknowledged, so
// the close counts as lost data only when the connection broke (a reset seen by a receive or a
// send).
#pragma once

#include <cstdint>

#include <winsock2.h>

#include "io/KTTcpClientIO.h"
#include "io/win/KTSocketIO_win.h"

namespace zorvane {

class KTTcpClientIO_win : public KTSocketIO_win, public KTTcpClientIO {
 public:
  KTTcpClientIO_win() = default;
  ~KTTcpClientIO_win() override;

  using KTTcpClientIO::Open;
  bool Open(const char* localAddress, const char* destination, uint16_t port,
            uint32_t connectTimeoutMs) override;
  // Sends everything, waiting for room at most the send time-out; the count sent (short after
  // the time-out or a write-cancel) or -1.
  int32_t Send(const uint8_t* data, int32_t length) override;
  // Waits at most the receive time-out for data.
  int32_t Recv(uint8_t* buffer, int32_t size) override;
  bool SetKeepAlive(bool on) override;
  // Through SIO_KEEPALIVE_VALS, in milliseconds as given; Windows sends a fixed number of
  // probes, so `count` is accepted and not used.
  bool SetKeepAliveValues(uint32_t on, uint32_t timeMs, uint32_t intervalMs,
                          uint32_t count) override;

  void DoClose() override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;

 private:
  // Connects the non-blocking socket within `timeoutMs`. False (said on the debug channel and
  // as the last-error text) when the connection fails or does not complete in time.
  static bool ConnectWithin(SOCKET s, const sockaddr_in& remote, uint32_t timeoutMs,
                            const char* name);
};

}  // namespace zorvane
