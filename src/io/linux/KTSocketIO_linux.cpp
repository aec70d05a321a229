#include "io/linux/KTSocketIO_linux.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "io/SocketAddress.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/text.h"

namespace zorvane {

// One deadline is fixed at entry, so a poll restarted after EINTR gets only the time left. On
// kFailed errno still holds poll's error for the caller to report.
KTSocketIO_linux::WaitResult KTSocketIO_linux::WaitFor(int fd, short events, int wakeFd,
                                                       uint32_t timeoutMs) {
  const uint64_t deadline = MonotonicMs() + timeoutMs;
  for (;;) {
    int wait = -1;
    if (timeoutMs != 0) {
      const uint64_t now = MonotonicMs();
      if (now >= deadline) return WaitResult::kTimedOut;
      wait = static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX));
    }
    // Without a wake descriptor only the first entry is polled, and the second keeps revents at 0.
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const int result = ::poll(fds, wakeFd >= 0 ? 2 : 1, wait);
    if (result < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    // A wake-up wins over readiness, so a busy socket cannot hide a cancel. kReady also covers
    // POLLERR and POLLHUP; the caller's next socket call finds out which.
    if (fds[1].revents != 0) return WaitResult::kWoken;
    if (fds[0].revents != 0) return WaitResult::kReady;
    if (result == 0) return WaitResult::kTimedOut;
  }
}

// On failure fd stays open and the caller must close it. Port 0 lets the kernel choose one.
bool KTSocketIO_linux::BindSocket(int fd, const char* localAddress, uint16_t localPort) {
  uint32_t address = htonl(INADDR_ANY);
  if (localAddress != nullptr && *localAddress != '\0' &&
      !socket_address::ParseDottedQuad(localAddress, &address)) {
    debug::Printf("KTSocketIO_linux Bind: '%s' is not an IPv4 address\n", localAddress);
    return false;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = address;
  local.sin_port = htons(localPort);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    debug::Printf("KTSocketIO_linux Bind: bind to %s:%u failed with error: %d\n",
                  FormatIPv4(address).c_str(), static_cast<unsigned>(localPort), errno);
    return false;
  }
  return true;
}

bool KTSocketIO_linux::Bind(const char* localAddress, uint16_t localPort) {
  DeviceUse use(*this);
  if (!use) return false;
  return BindSocket(use.fd(), localAddress, localPort);
}

bool KTSocketIO_linux::SetIntOption(int level, int name, int value) {
  DeviceUse use(*this);
  if (!use) return false;
  return ::setsockopt(use.fd(), level, name, &value, sizeof value) == 0;
}

bool KTSocketIO_linux::SetLinger(int32_t on, uint32_t seconds) {
  DeviceUse use(*this);
  if (!use) return false;
  linger value{};
  value.l_onoff = on != 0 ? 1 : 0;
  // Only the low 16 bits are kept: 70000 becomes 4464.
  value.l_linger = static_cast<int>(seconds & 0xFFFFu);
  return ::setsockopt(use.fd(), SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0;
}

bool KTSocketIO_linux::SetReuseAddress(bool on) {
  return SetIntOption(SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

bool KTSocketIO_linux::SetSendBufferSize(int32_t bytes) {
  return SetIntOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

bool KTSocketIO_linux::SetReceiveBufferSize(int32_t bytes) {
  return SetIntOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

// Must follow a successful open: a closed port refuses the value, and opening resets both
// time-outs to 0.
bool KTSocketIO_linux::SetReceiveTimeout(uint32_t milliseconds) {
  DeviceUse use(*this);
  if (!use) return false;
  receiveTimeoutMs_ = milliseconds;
  return true;
}

bool KTSocketIO_linux::SetSendTimeout(uint32_t milliseconds) {
  DeviceUse use(*this);
  if (!use) return false;
  sendTimeoutMs_ = milliseconds;
  return true;
}

void KTSocketIO_linux::ResetTimeouts() {
  receiveTimeoutMs_ = 0;
  sendTimeoutMs_ = 0;
}

void KTSocketIO_linux::WaitForInput() {
  DeviceUse use(*this);
  if (!use) return;
  // After an end of stream the socket stays readable, so polling it would return at once.
  if (IsReadBlocked() || IsError()) return;
  // WaitFor takes 0 as "no limit"; a quiet call that is due already still waits 1 ms.
  const int limit = ReaderWaitMs();
  const uint32_t timeoutMs = limit < 0 ? 0 : static_cast<uint32_t>(std::max(limit, 1));
  if (WaitFor(use.fd(), POLLIN, ReadWakeFd(), timeoutMs) == WaitResult::kWoken) {
    // Readiness left over from a cancel flag that was cleared again is consumed.
    if (!StopRequested() && !IsReadCancel() && IsOpened()) Drain(ReadWakeFd());
  }
}

}  // namespace zorvane
