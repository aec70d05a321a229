#include "io/win/KTSocketIO_win.h"

#include <ws2tcpip.h>

#include <algorithm>

#include "io/SocketAddress.h"
#include "io/win/WinError.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/text.h"

namespace zorvane {

KTSocketIO_win::~KTSocketIO_win() {
  // The most-derived port has normally done this already (Shutdown).
  ReleaseSocket();
}

KTSocketIO_win::WaitResult KTSocketIO_win::WaitFor(SOCKET s, bool forWriting,
                                                   const WakeSocket* wake, uint32_t timeoutMs) {
  // Fixed once, so that a select interrupted and repeated does not lengthen the wait.
  const uint64_t deadline = MonotonicMs() + timeoutMs;
  const SOCKET wakeSocket = wake != nullptr ? wake->Handle() : INVALID_SOCKET;
  for (;;) {
    timeval limit{};
    timeval* wait = nullptr;
    if (timeoutMs != 0) {
      const uint64_t now = MonotonicMs();
      if (now >= deadline) return WaitResult::kTimedOut;
      const uint64_t left = deadline - now;
      // 2500 ms left becomes 2 seconds and 500000 microseconds.
      limit.tv_sec = static_cast<long>(left / 1000);
      limit.tv_usec = static_cast<long>((left % 1000) * 1000);
      wait = &limit;
    }
    // select overwrites its sets with the results, so they are built anew on each pass.
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if (forWriting) {
      FD_SET(s, &writable);
      // A non-blocking connect that fails is reported here, not as writable.
      FD_SET(s, &failed);
    } else {
      FD_SET(s, &readable);
    }
    if (wakeSocket != INVALID_SOCKET) FD_SET(wakeSocket, &readable);
    const int result = ::select(0, &readable, &writable, &failed, wait);
    if (result == SOCKET_ERROR) {
      if (::WSAGetLastError() == WSAEINTR) continue;
      return WaitResult::kFailed;
    }
    // Tested before the socket itself, so a close or cancel wins over data that is ready at the
    // same moment.
    if (wakeSocket != INVALID_SOCKET && FD_ISSET(wakeSocket, &readable)) return WaitResult::kWoken;
    // A failed socket also counts as ready; the caller learns the reason from its next call on the
    // socket.
    if (FD_ISSET(s, &readable) || FD_ISSET(s, &writable) || FD_ISSET(s, &failed)) {
      return WaitResult::kReady;
    }
    if (result == 0) return WaitResult::kTimedOut;
  }
}

SOCKET KTSocketIO_win::NewSocket(int type) {
  const SOCKET s = ::socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    ReportWinError("socket", "", LastSocketError());
    return INVALID_SOCKET;
  }
  // Blocking calls could not be ended by a wake-up socket or bounded by WaitFor.
  u_long nonBlocking = 1;
  if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    // Reported before closesocket, which may replace the thread's last error.
    ReportWinError("ioctlsocket FIONBIO", "", LastSocketError());
    ::closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

void KTSocketIO_win::RecordWinError(const char* call, const std::string& target, DWORD code) {
  std::string text = call;
  if (!target.empty()) text += " " + target;
  last_error::Set(ErrorCodeOfWindowsError(code),
                  text + ": " + std::to_string(code) + " " + SystemMessage(code),
                  static_cast<int>(code));
}

bool KTSocketIO_win::BindSocket(SOCKET s, const char* localAddress, uint16_t localPort) {
  // Kept in network byte order throughout, so it goes into sin_addr unconverted.
  uint32_t address = htonl(INADDR_ANY);
  if (localAddress != nullptr && *localAddress != '\0' &&
      !socket_address::ParseDottedQuad(localAddress, &address)) {
    debug::Printf("KTSocketIO_win Bind: '%s' is not an IPv4 address\n", localAddress);
    return false;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = address;
  local.sin_port = htons(localPort);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    // Saved at once, because formatting and printing may change the last error.
    const int error = ::WSAGetLastError();
    debug::Printf("KTSocketIO_win Bind: bind to %s:%u failed with error: %d\n",
                  FormatIPv4(address).c_str(), static_cast<unsigned>(localPort), error);
    return false;
  }
  return true;
}

bool KTSocketIO_win::Bind(const char* localAddress, uint16_t localPort) {
  SocketUse use(*this);
  if (!use) return false;
  return BindSocket(use.socket(), localAddress, localPort);
}

// Fails without an attached socket, so options can be set only after an opening.
bool KTSocketIO_win::SetIntOption(int level, int name, int value) {
  SocketUse use(*this);
  if (!use) return false;
  return ::setsockopt(use.socket(), level, name, reinterpret_cast<const char*>(&value),
                      sizeof value) == 0;
}

bool KTSocketIO_win::SetLinger(int32_t on, uint32_t seconds) {
  SocketUse use(*this);
  if (!use) return false;
  linger value{};
  value.l_onoff = static_cast<u_short>(on != 0 ? 1 : 0);
  // The field has 16 bits; 65537 seconds would become 1.
  value.l_linger = static_cast<u_short>(seconds & 0xFFFFu);
  return ::setsockopt(use.socket(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value),
                      sizeof value) == 0;
}

bool KTSocketIO_win::SetReuseAddress(bool on) {
  return SetIntOption(SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

bool KTSocketIO_win::SetSendBufferSize(int32_t bytes) {
  return SetIntOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

bool KTSocketIO_win::SetReceiveBufferSize(int32_t bytes) {
  return SetIntOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

bool KTSocketIO_win::SetReceiveTimeout(uint32_t milliseconds) {
  // Serves only to refuse the setting on a port without an open socket; no socket option is
  // touched. Waits that begin later use the new value.
  SocketUse use(*this);
  if (!use) return false;
  receiveTimeoutMs_ = milliseconds;
  return true;
}

bool KTSocketIO_win::SetSendTimeout(uint32_t milliseconds) {
  SocketUse use(*this);
  if (!use) return false;
  sendTimeoutMs_ = milliseconds;
  return true;
}

void KTSocketIO_win::ResetTimeouts() {
  receiveTimeoutMs_ = 0;
  sendTimeoutMs_ = 0;
}

bool KTSocketIO_win::PrepareWakeups() {
  return readWake_.Prepare() && writeWake_.Prepare();
}

void KTSocketIO_win::AttachSocket(SOCKET s, const std::string& target) {
  socket_.Attach(s, target);
}

std::string KTSocketIO_win::Target() {
  return socket_.Path();
}

void KTSocketIO_win::ReleaseSocket() {
  StopReader();
  socket_.Release(
      [this] {
        readWake_.Signal();
        writeWake_.Signal();
      },
      [](SOCKET s) { ::closesocket(s); });
}

bool KTSocketIO_win::StartReaderOrRelease(int32_t chunk) {
  if (StartReader(chunk)) return true;
  ReleaseSocket();
  SetOpened(false);
  return false;
}

void KTSocketIO_win::Shutdown() {
  StopThreads();
  ReleaseSocket();
}

void KTSocketIO_win::DoClose() {
  SetReadCancel(true);  // a receive waiting in the reader ends at once
  ReleaseSocket();
}

void KTSocketIO_win::WakeReader() {
  readWake_.Signal();
}

// Wakes just the direction whose flag is set, so cancelling reads leaves a waiting send
// undisturbed.
void KTSocketIO_win::CancelRequested() {
  if (IsReadCancel()) readWake_.Signal();
  if (IsWriteCancel()) writeWake_.Signal();
}

void KTSocketIO_win::WaitForInput() {
  SocketUse use(*this);
  if (!use) return;
  if (IsReadBlocked() || IsError()) return;
  // WaitFor takes 0 as "no limit"; a quiet call that is due already still waits 1 ms.
  const int limit = ReaderWaitMs();
  const uint32_t timeoutMs = limit < 0 ? 0 : static_cast<uint32_t>(std::max(limit, 1));
  const WaitResult waited = WaitFor(use.socket(), false, &readWake_, timeoutMs);
  if (waited == WaitResult::kWoken) {
    // Readiness left over from a cancel flag that was cleared again is consumed.
    if (!StopRequested() && !IsReadCancel() && !Closing() && IsOpened()) readWake_.Drain();
  } else if (waited == WaitResult::kFailed) {
    // The next receive reports the socket's failure; this wait reports its own.
    ReportWinError("select", Target(), LastSocketError());
    SetError(true);
  }
}

}  // namespace zorvane
