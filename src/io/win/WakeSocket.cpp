/*
 * Keeps one loopback UDP socket connected to itself, so that a byte sent on it comes back to it.
 * Prepare publishes the handle in the atomic socket_, which the other methods read. Until then
 * Signal and Drain do nothing.
 */
#include "io/win/WakeSocket.h"

#include <ws2tcpip.h>

#include "io/win/WinError.h"

namespace zorvane {

WakeSocket::~WakeSocket() {
  const SOCKET s = socket_.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET) ::closesocket(s);
}

bool WakeSocket::Prepare() {
  if (socket_ != INVALID_SOCKET) {
    Drain();
    return true;
  }
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    ReportWinError("socket", "wake-up", static_cast<DWORD>(::WSAGetLastError()));
    return false;
  }
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  self.sin_port = 0;
  int size = sizeof self;
  u_long nonBlocking = 1;
  const char* call = nullptr;
  // Port 0 lets the system pick a free port, so getsockname must read the real one back into
  // `self` before connect can aim the socket at itself.
  if (::bind(s, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
    call = "bind";
  } else if (::getsockname(s, reinterpret_cast<sockaddr*>(&self), &size) != 0) {
    call = "getsockname";
  } else if (::connect(s, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
    call = "connect";
  } else if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    call = "ioctlsocket";
  }
  if (call != nullptr) {
    ReportWinError(call, "wake-up 127.0.0.1", static_cast<DWORD>(::WSAGetLastError()));
    ::closesocket(s);
    return false;
  }
  // Stored only after every step succeeded, so a concurrent Signal never meets a half-made socket.
  socket_ = s;
  return true;
}

void WakeSocket::Signal() const {
  const SOCKET s = socket_;
  if (s == INVALID_SOCKET) return;
  const char one = 1;
  // Fails only when bytes are queued already, and then the socket is readable anyway.
  ::send(s, &one, 1, 0);
}

void WakeSocket::Drain() const {
  const SOCKET s = socket_;
  if (s == INVALID_SOCKET) return;
  char bytes[64];
  // Ends because the socket is non-blocking: recv on an empty queue fails instead of waiting.
  while (::recv(s, bytes, sizeof bytes, 0) > 0) {
  }
}

}  // namespace zorvane
