// The socket base of the TCP and UDP ports on Linux. The socket is non-blocking and is held
// through the descriptor machinery of AsyncFileIOBase_linux: every receive and send that must
// wait polls the socket together with the port's wake-up descriptor, so a close or a cancel
// ends the wait at once, and the socket is closed only when no receive or send is inside it.
// Receive and send time-outs are kept here and bound those polls.
#pragma once

#include <atomic>
#include <cstdint>

#include "io/KTSocketIO.h"
#include "io/linux/AsyncFileIOBase_linux.h"

namespace zorvane {

class KTSocketIO_linux : public AsyncFileIOBase_linux, public virtual KTSocketIO {
 public:
  KTSocketIO_linux() = default;
  ~KTSocketIO_linux() override = default;

  using KTSocketIO::Bind;
  bool Bind(const char* localAddress, uint16_t localPort) override;
  bool SetLinger(int32_t on, uint32_t seconds) override;
  bool SetReuseAddress(bool on) override;
  bool SetSendBufferSize(int32_t bytes) override;
  bool SetReceiveBufferSize(int32_t bytes) override;
  // 0 waits until data comes or the port is closed or cancelled.
  bool SetReceiveTimeout(uint32_t milliseconds) override;
  bool SetSendTimeout(uint32_t milliseconds) override;

 protected:
  enum class WaitResult { kReady, kTimedOut, kWoken, kFailed };
  // Polls `fd` for `events` and `wakeFd` for readability, at most `timeoutMs` (0: no limit).
  static WaitResult WaitFor(int fd, short events, int wakeFd, uint32_t timeoutMs);
  // Binds a socket that is not attached yet. An address that is absent or empty means any.
  static bool BindSocket(int fd, const char* localAddress, uint16_t localPort);
  // Sets an integer option on the open socket.
  bool SetIntOption(int level, int name, int value);

  uint32_t ReceiveTimeoutMs() const { return receiveTimeoutMs_; }
  uint32_t SendTimeoutMs() const { return sendTimeoutMs_; }
  void ResetTimeouts();

  // The reader waits for the socket to become readable (data, an end or an error), or for a
  // wake-up. What it found is for the next receive to report.
  void WaitForInput() override;

 private:
  std::atomic<uint32_t> receiveTimeoutMs_{0};
  std::atomic<uint32_t> sendTimeoutMs_{0};
};

}  // namespace zorvane
