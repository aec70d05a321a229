#include "io/linux/KTTcpClientIO_linux.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "io/KeepAliveValues.h"
#include "io/RetryDeadline.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/os_error.h"

namespace zorvane {
namespace {

// Connects the non-blocking socket within `timeoutMs`. False (said on the debug channel) when
// the connection fails or does not complete in time.
bool ConnectWithin(int fd, const sockaddr_in& remote, uint32_t timeoutMs, const char* name) {
  const unsigned port = ntohs(remote.sin_port);
  const std::string target = std::string(name) + ":" + std::to_string(port);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno != EINPROGRESS) {
    ReportOsError("connect", target, errno);
    return false;
  }
  const uint64_t deadline = MonotonicMs() + timeoutMs;
  for (;;) {
    const uint64_t now = MonotonicMs();
    if (now >= deadline) {
      ReportFailure(ErrorCode::kTimeout, "KTTcpClientIO_linux Open",
                    "connect " + target + ": no answer within " + std::to_string(timeoutMs) +
                        " ms (printer switched off, wrong address, or a firewall?)");
      return false;
    }
    pollfd fds[1] = {{fd, POLLOUT, 0}};
    const int ready = ::poll(fds, 1, static_cast<int>(deadline - now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      ReportOsError("poll", target, errno);
      return false;
    }
    if (ready == 0) continue;  // the deadline check above ends it
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
      ReportOsError("connect", target, error);
      return false;
    }
    return true;
  }
}

// Bytes in the send queue: not sent yet, or sent and not acknowledged by the printer. -1 when
// the system does not say.
int QueuedBytes(int fd) {
  int queued = 0;
  return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

// How often a close that waits for the printer looks at the send queue.
constexpr auto kQueueLookEvery = std::chrono::milliseconds(50);

}  // namespace

KTTcpClientIO_linux::~KTTcpClientIO_linux() {
  Shutdown();
}

bool KTTcpClientIO_linux::Open(const char* localAddress, const char* destination, uint16_t port,
                               uint32_t connectTimeoutMs) {
  ResetStateFlags();
  ResetTimeouts();
  if (destination == nullptr || *destination == '\0' || !PrepareWakeups()) return false;
  if (connectTimeoutMs == 0) connectTimeoutMs = kDefaultConnectTimeoutMs;

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ReportOsError("socket", "", errno);
    return false;
  }
  bool ok = true;
  if (localAddress != nullptr && *localAddress != '\0') ok = BindSocket(fd, localAddress, 0);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  if (ok) {
    ok = ResolveDestination("KTTcpClientIO_linux Open", destination, &remote.sin_addr.s_addr);
  }
  if (ok) ok = ConnectWithin(fd, remote, connectTimeoutMs, destination);
  if (!ok) {
    ::close(fd);
    return false;
  }

  ResetConnectionState();
  AttachDevice(fd, std::string(destination) + ":" + std::to_string(port));
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

void KTTcpClientIO_linux::NoteReadingEnded(int error) {
  if (error != 0) brokenBy_ = error;
  KTTcpClientIO::NoteReadingEnded(error != 0);
}

int32_t KTTcpClientIO_linux::Recv(uint8_t* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  DeviceUse use(*this);
  if (!use) return -1;
  for (;;) {
    const ssize_t n = ::recv(use.fd(), buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (n > 0) return static_cast<int32_t>(n);
    if (n == 0) {
      debug::Printf("socket recv 0. connection closed.\r\n");
      SetReadBlocked(true);
      // Outside a close the connection is gone: the reader has the port closed.
      if (!awaitingPeerClose_) SetError(true);
      NoteReadingEnded(0);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      const int error = errno;
      ReportOsError("recv", DevicePath(), error);
      SetError(true);
      NoteReadingEnded(error);
      return -1;
    }
    if (IsReadCancel() || !IsOpened()) return 0;
    const WaitResult waited = WaitFor(use.fd(), POLLIN, ReadWakeFd(), ReceiveTimeoutMs());
    if (waited == WaitResult::kTimedOut) return 0;
    if (waited == WaitResult::kFailed) {
      const int error = errno != 0 ? errno : EIO;
      ReportOsError("recv", DevicePath(), error);
      SetError(true);
      NoteReadingEnded(error);
      return -1;
    }
    if (waited == WaitResult::kWoken) {
      if (IsReadCancel() || StopRequested() || !IsOpened()) return 0;
      Drain(ReadWakeFd());
    }
  }
}

int32_t KTTcpClientIO_linux::Send(const uint8_t* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return -1;
  if (length == 0) return 0;
  DeviceUse use(*this);
  if (!use) return -1;
  // Sending has been shut down by a close: nothing more goes out, and the refusal is no loss
  // of what went before.
  if (awaitingPeerClose_) {
    ReportFailure(ErrorCode::kPortClosed, "KTTcpClientIO_linux socket_send",
                  "send " + DevicePath() + ": the port is closing");
    return -1;
  }
  const RetryDeadline deadline(SendTimeoutMs(), RetryDeadline::Zero::kAtOnce);
  int32_t sent = 0;
  while (sent < length) {
    const ssize_t n = ::send(use.fd(), data + sent, static_cast<size_t>(length - sent),
                             MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // A reset or a broken pipe: what was queued is gone with the connection (unless the
      // refusal is the close's own shutdown).
      if (!awaitingPeerClose_) {
        brokenBy_ = errno;
        broken_ = true;
      }
      ReportOsError("send", DevicePath(), errno);
      return -1;
    }
    if (IsWriteCancel() || !IsOpened()) return sent;
    // A time-out of 0 takes what the socket accepts at once, as the other transports do.
    uint32_t left = 0;
    if (!deadline.Left(&left)) break;
    const WaitResult waited = WaitFor(use.fd(), POLLOUT, WriteWakeFd(), left);
    if (waited == WaitResult::kTimedOut) break;
    if (waited == WaitResult::kFailed) {
      ReportOsError("send", DevicePath(), errno);
      return -1;
    }
    if (waited == WaitResult::kWoken) {
      // A close releases the socket only once this write has left it.
      if (IsWriteCancel() || !IsOpened() || Closing()) return sent;
      Drain(WriteWakeFd());
    }
  }
  if (sent < length) {
    ReportFailure(ErrorCode::kTimeout, "KTTcpClientIO_linux socket_send",
                  "send " + DevicePath() + ": timed out after " + std::to_string(sent) + " of " +
                      std::to_string(length) + " bytes");
  }
  return sent;
}

bool KTTcpClientIO_linux::SetKeepAlive(bool on) {
  return SetIntOption(SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0);
}

bool KTTcpClientIO_linux::SetKeepAliveValues(uint32_t on, uint32_t timeMs, uint32_t intervalMs,
                                             uint32_t count) {
  const KeepAliveValues values = ReadKeepAliveValues(on, timeMs, intervalMs, count);
  if (!SetKeepAlive(values.on)) return false;
  if (!values.on) return true;
  return SetIntOption(IPPROTO_TCP, TCP_KEEPIDLE, values.idleSeconds) &&
         SetIntOption(IPPROTO_TCP, TCP_KEEPINTVL, values.intervalSeconds) &&
         SetIntOption(IPPROTO_TCP, TCP_KEEPCNT, values.probes);
}

// The time-out stays in force for later sends. 0 sends only what the socket takes at once.
int32_t KTTcpClientIO_linux::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (!SetSendTimeout(timeoutMs)) return -1;
  return Send(data, length);
}

// Unlike in WriteRaw, a time-out of 0 here waits without limit.
int32_t KTTcpClientIO_linux::ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  if (!SetReceiveTimeout(timeoutMs)) return -1;
  return Recv(buffer, length);
}

void KTTcpClientIO_linux::AwaitPrinterEnd(int fd) {
  int queued = QueuedBytes(fd);
  WholeSecondDeadline deadline(closeWaitMs_);
  std::unique_lock<std::mutex> lock(endMutex_);
  for (;;) {
    // The end of sending (FIN) takes one place in the queue until the printer acknowledges it.
    if (broken_ || (readingEnded_ && queued <= 1)) return;
    if (deadline.Passed()) break;
    endSeen_.wait_until(
        lock, std::min(deadline.Horizon(), std::chrono::steady_clock::now() + kQueueLookEvery));
    const int now = QueuedBytes(fd);
    if (now < queued) deadline = WholeSecondDeadline(closeWaitMs_);
    queued = now;
  }
  if (!readingEnded_) debug::Printf("KTTcpClientIO_linux BaseClose: force closesocket\n");
}

void KTTcpClientIO_linux::CheckDelivered(int fd, bool shutDown) {
  if (broken_) {
    NoteLostAtClose("close " + DevicePath() + ": the connection broke (" + ErrnoName(brokenBy_) +
                    "); bytes sent may not have reached the printer");
    return;
  }
  // After the shutdown the queue also holds the end of sending until it is acknowledged.
  const int queued = QueuedBytes(fd) - (shutDown ? 1 : 0);
  if (queued > 0) {
    NoteLostAtClose("close " + DevicePath() + ": " + std::to_string(queued) +
                    " bytes were never taken by the printer");
  }
}

void KTTcpClientIO_linux::DoClose() {
  {
    DeviceUse use(*this);
    bool shutDown = false;
    if (use && graceful_ && !IsError() && !IsReadBlocked()) {
      awaitingPeerClose_ = true;
      shutDown = ::shutdown(use.fd(), SHUT_WR) == 0;
      if (shutDown) {
        AwaitPrinterEnd(use.fd());
      } else {
        debug::Printf("KTTcpClientIO_linux BaseClose: shutdown failed with error: %d\n", errno);
      }
    }
    if (use) CheckDelivered(use.fd(), shutDown);
  }
  // The socket close: cancel reading, stop the reader, close once nothing is inside.
  SetReadCancel(true);
  ReleaseDevice();
}

}  // namespace zorvane
