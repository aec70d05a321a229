// The TCP port on Linux: a client connection to a printer's raw-print port (normally 9100),
// read by the background reader.
//
// Connecting is bounded by the caller's connect time-out (a non-blocking connect waited for in
// poll). When the printer closes its side, the reader says so on the debug channel, reading
// stops, and the port is closed on a close thread as for a failed read, so that a handle on it
// closes by itself. Closing the port first shuts down the sending side and gives the printer
// the close wait (3 s, counted in whole seconds) to take what is still queued and close its
// side; the wait starts again whenever the printer took more of the queue. After that the
// socket is closed anyway, and the close counts as lost data when the printer reset the
// connection or bytes were still in the send queue (not sent, or sent and never acknowledged).
#pragma once

#include <atomic>
#include <cstdint>

#include "io/KTTcpClientIO.h"
#include "io/linux/KTSocketIO_linux.h"

namespace zorvane {

class KTTcpClientIO_linux : public KTSocketIO_linux, public KTTcpClientIO {
 public:
  KTTcpClientIO_linux() = default;
  ~KTTcpClientIO_linux() override;

  using KTTcpClientIO::Open;
  bool Open(const char* localAddress, const char* destination, uint16_t port,
            uint32_t connectTimeoutMs) override;
  // Sends everything, waiting for room at most the send time-out; the count sent (short after
  // the time-out or a write-cancel) or -1.
  int32_t Send(const uint8_t* data, int32_t length) override;
  // Waits at most the receive time-out for data.
  int32_t Recv(uint8_t* buffer, int32_t size) override;
  bool SetKeepAlive(bool on) override;
  // Idle time and interval are rounded up to whole seconds (at least 1); `count` becomes the
  // number of probes.
  bool SetKeepAliveValues(uint32_t on, uint32_t timeMs, uint32_t intervalMs,
                          uint32_t count) override;

  void DoClose() override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;

 private:
  // Reading ended for good: the printer closed its side (0), or a receive failed with `error`.
  void NoteReadingEnded(int error);
  // After the sending side was shut down: waits for the printer's end as described above.
  void AwaitPrinterEnd(int fd);
  // Records a lost close when the connection broke or bytes are left in the send queue.
  void CheckDelivered(int fd, bool shutDown);

  std::atomic<int> brokenBy_{0};  // the errno that broke the connection
};

}  // namespace zorvane
