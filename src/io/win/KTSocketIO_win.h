// The socket base of the TCP and UDP ports on Windows. It starts Windows Sockets 2.2 for the
// port's lifetime, owns the socket and offers the socket options.
//
// The socket is non-blocking. Every receive and send that must wait selects the socket together
// with one of the port's wake-up sockets (WakeSocket), so a close or a cancel ends the wait at
// once; the socket is closed only when no receive, send or wait is inside it any more, so a
// concurrent call never touches a closed (and perhaps reused) socket. Each wake-up socket
// becomes readable only for a condition that ends every wait on it (closing, read-cancel or a
// stopping reader; closing or write-cancel) and stays readable until the next opening.
//
// Receive and send time-outs are kept here and bound those waits (the sockets' own time-out
// options would not apply to non-blocking calls).
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "io/DeviceSlot.h"
#include "io/KTSocketIO.h"
#include "io/win/WakeSocket.h"
#include "io/win/WinsockStartup.h"

namespace zorvane {

class KTSocketIO_win : public virtual KTSocketIO {
 public:
  KTSocketIO_win() = default;
  ~KTSocketIO_win() override;

  using KTSocketIO::Bind;
  bool Bind(const char* localAddress, uint16_t localPort) override;
  bool SetLinger(int32_t on, uint32_t seconds) override;
  bool SetReuseAddress(bool on) override;
  bool SetSendBufferSize(int32_t bytes) override;
  bool SetReceiveBufferSize(int32_t bytes) override;
  // 0 waits until data comes or the port is closed or cancelled.
  bool SetReceiveTimeout(uint32_t milliseconds) override;
  bool SetSendTimeout(uint32_t milliseconds) override;

  // The socket close: read-cancel, stop the reader, close the socket once nothing is inside.
  void DoClose() override;

 protected:
  // A receive, send or wait on the socket: holds the socket open while it lives. Converts to
  // false when the port has no socket or is closing it.
  class SocketUse : public DeviceSlot<SOCKET>::Use {
   public:
    explicit SocketUse(KTSocketIO_win& port) : Use(port.socket_) {}
    SOCKET socket() const { return handle(); }
  };

  enum class WaitResult { kReady, kTimedOut, kWoken, kFailed };
  // Selects `s` for reading (or for writing, which also ends on a failure such as a refused
  // connection) and `wake` for reading, at most `timeoutMs` (0: no limit). After kFailed,
  // WSAGetLastError tells why.
  static WaitResult WaitFor(SOCKET s, bool forWriting, const WakeSocket* wake, uint32_t timeoutMs);
  // A new non-blocking socket of `type` (SOCK_STREAM or SOCK_DGRAM); INVALID_SOCKET, reported,
  // when it cannot be made.
  static SOCKET NewSocket(int type);
  // Binds a socket that is not attached yet. An address that is absent or empty means any.
  static bool BindSocket(SOCKET s, const char* localAddress, uint16_t localPort);
  // The calling thread's last socket error as the DWORD that the error texts take.
  static DWORD LastSocketError() { return static_cast<DWORD>(::WSAGetLastError()); }
  // Records `call` on `target` failing with `code` as the last-error text only, for failures
  // whose debug line is said in its own words.
  static void RecordWinError(const char* call, const std::string& target, DWORD code);
  // Sets an integer option on the open socket.
  bool SetIntOption(int level, int name, int value);

  // Makes the wake-up sockets ready for a new opening. False when they cannot be made; the
  // opening then fails.
  bool PrepareWakeups();
  // From now on receives and sends use `s`; `target` names it in failure reports.
  void AttachSocket(SOCKET s, const std::string& target);
  std::string Target();
  // Stops the reader, then closes the socket once nothing is inside it.
  void ReleaseSocket();
  // Starts the reader of the socket just attached; when it cannot start, the socket is released
  // and the port marked closed. Returns whether the port is open.
  bool StartReaderOrRelease(int32_t chunk);
  // For the most-derived port's destructor: stops every thread of the port and closes the
  // socket while the port's overrides still exist.
  void Shutdown();

  const WakeSocket& ReadWake() const { return readWake_; }
  const WakeSocket& WriteWake() const { return writeWake_; }
  // True when a wait of a receive or send must end because the socket is being closed.
  bool Closing() const { return socket_.Closing(); }

  uint32_t ReceiveTimeoutMs() const { return receiveTimeoutMs_; }
  uint32_t SendTimeoutMs() const { return sendTimeoutMs_; }
  void ResetTimeouts();

  // The reader waits for the socket to become readable (data, an end or an error), or for a
  // wake-up. What it found is for the next receive to report.
  void WaitForInput() override;
  void WakeReader() override;
  void CancelRequested() override;

 private:
  // Declared first, so the library is released after every socket below is closed.
  WinsockStartup winsock_;
  WakeSocket readWake_;   // readable: closing, read-cancel or the reader stopping
  WakeSocket writeWake_;  // readable: closing or write-cancel

  DeviceSlot<SOCKET> socket_{INVALID_SOCKET};

  std::atomic<uint32_t> receiveTimeoutMs_{0};
  std::atomic<uint32_t> sendTimeoutMs_{0};
};

}  // namespace zorvane
