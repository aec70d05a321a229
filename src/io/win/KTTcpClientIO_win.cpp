#include "io/win/KTTcpClientIO_win.h"

#include <mstcpip.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "io/KeepAliveValues.h"
#include "io/RetryDeadline.h"
#include "io/win/WinError.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/os_error.h"

namespace zorvane {

bool KTTcpClientIO_win::ConnectWithin(SOCKET s, const sockaddr_in& remote, uint32_t timeoutMs,
                                      const char* name) {
  const unsigned port = ntohs(remote.sin_port);
  const std::string target = std::string(name) + ":" + std::to_string(port);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) return true;
  const DWORD started = LastSocketError();
  if (started != WSAEWOULDBLOCK) {
    ReportWinError("connect", target, started);
    return false;
  }
  // Nothing wakes this wait early: the opening thread has the port to itself until Open returns.
  const WaitResult waited = WaitFor(s, true, nullptr, timeoutMs);
  if (waited == WaitResult::kTimedOut) {
    ReportFailure(ErrorCode::kTimeout, "KTTcpClientIO_win Open",
                  "connect " + target + ": no answer within " + std::to_string(timeoutMs) +
                      " ms (printer switched off, wrong address, or a firewall?)");
    return false;
  }
  if (waited != WaitResult::kReady) {
    ReportWinError("select", target, LastSocketError());
    return false;
  }
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
    error = ::WSAGetLastError();
  }
  if (error != 0) {
    ReportWinError("connect", target, static_cast<DWORD>(error));
    return false;
  }
  return true;
}

// Stops the threads while the overrides they call still exist.
KTTcpClientIO_win::~KTTcpClientIO_win() {
  Shutdown();
}

bool KTTcpClientIO_win::Open(const char* localAddress, const char* destination, uint16_t port,
                             uint32_t connectTimeoutMs) {
  ResetStateFlags();
  ResetTimeouts();
  if (destination == nullptr || *destination == '\0' || !PrepareWakeups()) return false;
  if (connectTimeoutMs == 0) connectTimeoutMs = kDefaultConnectTimeoutMs;

  const SOCKET s = NewSocket(SOCK_STREAM);
  if (s == INVALID_SOCKET) return false;
  // Urgent data, which no printer sends, would otherwise stay flagged in select's failure set.
  const int inline_ = 1;
  ::setsockopt(s, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char*>(&inline_),
               sizeof inline_);
  bool ok = true;
  if (localAddress != nullptr && *localAddress != '\0') ok = BindSocket(s, localAddress, 0);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  uint32_t address = 0;
  if (ok) ok = ResolveDestination("KTTcpClientIO_win Open", destination, &address);
  remote.sin_addr.s_addr = address;
  if (ok) ok = ConnectWithin(s, remote, connectTimeoutMs, destination);
  if (!ok) {
    ::closesocket(s);
    return false;
  }

  ResetConnectionState();
  AttachSocket(s, std::string(destination) + ":" + std::to_string(port));
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

int32_t KTTcpClientIO_win::Recv(uint8_t* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  SocketUse use(*this);
  if (!use) return -1;
  for (;;) {
    const int n = ::recv(use.socket(), reinterpret_cast<char*>(buffer), size, 0);
    if (n > 0) return n;
    if (n == 0) {
      debug::Printf("socket recv 0. connection closed.\r\n");
      SetReadBlocked(true);
      // Outside a close the connection is gone: the reader has the port closed.
      if (!awaitingPeerClose_) SetError(true);
      NoteReadingEnded(false);
      return 0;
    }
    const DWORD error = LastSocketError();
    if (error != WSAEWOULDBLOCK) {
      debug::Printf("KTTcpClientIO_win socket_recv: recv failed with error: %d\n",
                    static_cast<int>(error));
      RecordWinError("recv", Target(), error);
      SetError(true);
      NoteReadingEnded(true);
      return -1;
    }
    if (IsReadCancel() || !IsOpened()) return 0;
    const WaitResult waited = WaitFor(use.socket(), false, &ReadWake(), ReceiveTimeoutMs());
    if (waited == WaitResult::kTimedOut) return 0;
    if (waited == WaitResult::kFailed) {
      ReportWinError("select", Target(), LastSocketError());
      SetError(true);
      NoteReadingEnded(true);
      return -1;
    }
    if (waited == WaitResult::kWoken) {
      if (IsReadCancel() || StopRequested() || !IsOpened() || Closing()) return 0;
      ReadWake().Drain();
    }
  }
}

int32_t KTTcpClientIO_win::Send(const uint8_t* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return -1;
  if (length == 0) return 0;
  SocketUse use(*this);
  if (!use) return -1;
  // Sending has been shut down by a close: nothing more goes out.
  if (awaitingPeerClose_) {
    ReportFailure(ErrorCode::kPortClosed, "KTTcpClientIO_win socket_send",
                  "send " + Target() + ": the port is closing");
    return -1;
  }
  const RetryDeadline deadline(SendTimeoutMs(), RetryDeadline::Zero::kAtOnce);
  int32_t sent = 0;
  while (sent < length) {
    const int n =
        ::send(use.socket(), reinterpret_cast<const char*>(data + sent), length - sent, 0);
    if (n > 0) {
      sent += n;
      continue;
    }
    const DWORD error = n < 0 ? LastSocketError() : static_cast<DWORD>(WSAEWOULDBLOCK);
    if (error != WSAEWOULDBLOCK) {
      // A reset or an aborted connection: what was queued is gone with it (unless the refusal
      // is the close's own shutdown).
      if (!awaitingPeerClose_) broken_ = true;
      debug::Printf("KTTcpClientIO_win socket_send: send failed with error: %d\n",
                    static_cast<int>(error));
      RecordWinError("send", Target(), error);
      return -1;
    }
    if (IsWriteCancel() || !IsOpened()) return sent;
    // A time-out of 0 takes what the socket accepts at once, as the other transports do.
    uint32_t left = 0;
    if (!deadline.Left(&left)) break;
    const WaitResult waited = WaitFor(use.socket(), true, &WriteWake(), left);
    if (waited == WaitResult::kTimedOut) break;
    if (waited == WaitResult::kFailed) {
      ReportWinError("select", Target(), LastSocketError());
      return -1;
    }
    if (waited == WaitResult::kWoken) {
      // A close releases the socket only once this write has left it.
      if (IsWriteCancel() || !IsOpened() || Closing()) return sent;
      WriteWake().Drain();
    }
  }
  if (sent < length) {
    ReportFailure(ErrorCode::kTimeout, "KTTcpClientIO_win socket_send",
                  "send " + Target() + ": timed out after " + std::to_string(sent) + " of " +
                      std::to_string(length) + " bytes");
  }
  return sent;
}

bool KTTcpClientIO_win::SetKeepAlive(bool on) {
  return SetIntOption(SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0);
}

bool KTTcpClientIO_win::SetKeepAliveValues(uint32_t on, uint32_t timeMs, uint32_t intervalMs,
                                           uint32_t count) {
  SocketUse use(*this);
  if (!use) return false;
  const KeepAliveValues asked = ReadKeepAliveValues(on, timeMs, intervalMs, count);
  tcp_keepalive values{};
  values.onoff = asked.on ? 1 : 0;
  values.keepalivetime = asked.idleMs;
  values.keepaliveinterval = asked.intervalMs;
  DWORD returned = 0;
  if (::WSAIoctl(use.socket(), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned,
                 nullptr, nullptr) != 0) {
    ReportWinError("WSAIoctl SIO_KEEPALIVE_VALS", Target(), LastSocketError());
    return false;
  }
  return true;
}

// Send takes its time-out from the port, so it is stored first and stays in force for later direct
// Send calls.
int32_t KTTcpClientIO_win::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (!SetSendTimeout(timeoutMs)) return -1;
  return Send(data, length);
}

// A time-out of 0 waits without limit until data, an end, a failure or a wake-up.
int32_t KTTcpClientIO_win::ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  if (!SetReceiveTimeout(timeoutMs)) return -1;
  return Recv(buffer, length);
}

void KTTcpClientIO_win::DoClose() {
  if (graceful_ && !IsError() && !IsReadBlocked()) {
    awaitingPeerClose_ = true;
    bool shutDown = false;
    {
      SocketUse use(*this);
      if (use) {
        shutDown = ::shutdown(use.socket(), SD_SEND) == 0;
        if (!shutDown) {
          debug::Printf("KTTcpClientIO_win BaseClose: shutdown failed with error: %d\n",
                        ::WSAGetLastError());
        }
      }
    }
    if (shutDown) {
      // The reader sees the printer's side close; give it the close wait in whole seconds.
      if (!AwaitReadingEnd(WholeSecondDeadline(closeWaitMs_))) {
        debug::Printf("KTTcpClientIO_win BaseClose: force closesocket\n");
      }
    }
  }
  if (broken_) {
    NoteLostAtClose("close " + Target() +
                    ": the printer reset the connection; bytes sent may not have been printed");
  }
  // The socket close: cancel reading, stop the reader, close once nothing is inside.
  KTSocketIO_win::DoClose();
}

}  // namespace zorvane
