#include "io/linux/AsyncFileIOBase_linux.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "util/clock.h"
#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/os_error.h"

namespace zorvane {
namespace {

// poll() on the device and one wake-up descriptor. Returns false (errno set) on failure other
// than an interruption; revents are in `fds`.
bool PollTwo(pollfd (&fds)[2], int timeoutMs) {
  fds[0].revents = 0;
  fds[1].revents = 0;
  const int result = ::poll(fds, 2, timeoutMs);
  return result >= 0 || errno == EINTR;
}

constexpr short kDeviceTrouble = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

AsyncFileIOBase_linux::~AsyncFileIOBase_linux() {
  // The most-derived port has normally done this already (Shutdown).
  ReleaseDevice();
  for (std::atomic<int>* wake : {&readWake_, &writeWake_}) {
    const int fd = wake->exchange(-1);
    if (fd >= 0) ::close(fd);
  }
}

bool AsyncFileIOBase_linux::PrepareWakeups() {
  for (std::atomic<int>* wake : {&readWake_, &writeWake_}) {
    if (*wake >= 0) {
      Drain(*wake);
      continue;
    }
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
      ReportOsError("eventfd", "", errno);
      return false;
    }
    *wake = fd;
  }
  return true;
}

void AsyncFileIOBase_linux::AttachDevice(int fd, const std::string& path) {
  device_.Attach(fd, path);
}

std::string AsyncFileIOBase_linux::DevicePath() {
  return device_.Path();
}

void AsyncFileIOBase_linux::ReleaseDevice() {
  StopReader();
  device_.Release(
      [this] {
        Signal(readWake_);
        Signal(writeWake_);
      },
      [](int fd) { ::close(fd); });
}

bool AsyncFileIOBase_linux::StartReaderOrRelease(int32_t chunk) {
  if (StartReader(chunk)) return true;
  ReleaseDevice();
  SetOpened(false);
  return false;
}

void AsyncFileIOBase_linux::Shutdown() {
  StopThreads();
  ReleaseDevice();
}

void AsyncFileIOBase_linux::DoClose() {
  SetReadCancel(true);  // a read waiting in the reader ends at once
  ReleaseDevice();
}

void AsyncFileIOBase_linux::Signal(int wakeFd) {
  if (wakeFd < 0) return;
  const uint64_t one = 1;
  // Fails only when the counter is near overflow, and then it is readable anyway.
  [[maybe_unused]] const ssize_t ignored = ::write(wakeFd, &one, sizeof one);
}

void AsyncFileIOBase_linux::Drain(int wakeFd) {
  uint64_t value = 0;
  while (::read(wakeFd, &value, sizeof value) > 0) {
  }
}

void AsyncFileIOBase_linux::WakeReader() {
  Signal(readWake_);
}

void AsyncFileIOBase_linux::CancelRequested() {
  if (IsReadCancel()) Signal(readWake_);
  if (IsWriteCancel()) Signal(writeWake_);
}

void AsyncFileIOBase_linux::WaitForInput() {
  DeviceUse use(*this);
  if (!use) return;
  pollfd fds[2] = {{use.fd(), POLLIN, 0}, {readWake_, POLLIN, 0}};
  if (!PollTwo(fds, ReaderWaitMs())) {
    ReportOsError("poll", DevicePath(), errno);
    SetError(true);
    return;
  }
  if (fds[1].revents != 0) {
    // Woken. Readiness left over from a cancel flag that was cleared again is consumed, so
    // that the next wait waits.
    if (!StopRequested() && !IsReadCancel() && !Closing() && IsOpened()) Drain(readWake_);
    return;
  }
  if ((fds[0].revents & kDeviceTrouble) == 0) return;
  // Hung up or failed (adapter unplugged, the other side of a pty closed). Bytes still queued
  // are read first; with none left, the device is gone.
  int queued = 0;
  if (::ioctl(use.fd(), FIONREAD, &queued) == 0 && queued > 0) return;
  ReportFailure(ErrorCode::kConnectionLost, "read",
                DevicePath() + ": the device hung up or failed");
  SetError(true);
}

int32_t AsyncFileIOBase_linux::ReadRaw(uint8_t* buffer, int32_t length, uint32_t /*timeoutMs*/) {
  if (buffer == nullptr || length <= 0) return 0;
  int32_t result = -1;
  {
    DeviceUse use(*this);
    if (!use) {
      debug::Printf("Read exit on closed\r\n");
    } else {
      // True when the wait must end; `result` then holds the outcome.
      auto waitEnds = [&] {
        if (!IsOpened()) {
          debug::Printf("Read exit on closed\r\n");
          result = -1;
          return true;
        }
        if (IsReadCancel() || StopRequested()) {
          debug::Printf("Read canceled by application. Readed bytes %d.\r\n", 0);
          result = 0;
          return true;
        }
        if (Closing()) {
          debug::Printf("Read exit on closed\r\n");
          result = -1;
          return true;
        }
        return false;
      };
      pollfd fds[2] = {{use.fd(), POLLIN, 0}, {readWake_, POLLIN, 0}};
      for (;;) {
        const ssize_t n = ::read(use.fd(), buffer, static_cast<size_t>(length));
        if (n > 0) {
          result = static_cast<int32_t>(n);
          break;
        }
        if (n == 0) {  // end of the device: it is gone
          ReportFailure(ErrorCode::kConnectionLost, "read",
                        DevicePath() + ": end of the device (it went away)");
          break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
          ReportOsError("read", DevicePath(), errno);
          break;
        }
        if (waitEnds()) break;
        if (!PollTwo(fds, ReaderWaitMs())) {
          ReportOsError("poll", DevicePath(), errno);
          break;
        }
        if (waitEnds()) break;
        if (fds[0].revents == 0 && fds[1].revents == 0) {  // the reader's quiet call is due
          result = 0;
          break;
        }
        // Readiness left over from a cancel flag that was cleared again.
        if (fds[1].revents != 0) Drain(readWake_);
      }
    }
  }
  if (result == -1) SetError(true);
  return result;
}

int32_t AsyncFileIOBase_linux::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (length < 0 || (data == nullptr && length > 0)) return -1;
  if (length == 0) return 0;
  DeviceUse use(*this);
  if (!use) {
    debug::Printf("Write exit on closed\r\n");
    last_error::Set(ErrorCode::kPortClosed, "write: the port is closed");
    return -1;
  }
  const uint64_t deadline = MonotonicMs() + timeoutMs;
  int32_t written = 0;
  int32_t result = -1;
  // True when the wait for room must end; `result` then holds the outcome.
  auto waitEnds = [&] {
    if (!IsOpened() || Closing()) {
      debug::Printf("Write exit on closed\r\n");
      last_error::Set(ErrorCode::kPortClosed,
                      "write " + DevicePath() + ": the port closed during the write");
      result = -1;
      return true;
    }
    if (MonotonicMs() >= deadline) {
      debug::Printf("Write canceled on timeout %d. Writted bytes %d.\r\n",
                    static_cast<int>(timeoutMs), written);
      last_error::Set(ErrorCode::kTimeout,
                      "write " + DevicePath() + ": timed out after " + std::to_string(timeoutMs) +
                          " ms with " + std::to_string(written) + " of " + std::to_string(length) +
                          " bytes written (the device accepts no more data: flow control, paper "
                          "or cable?)");
      result = written;
      return true;
    }
    if (IsWriteCancel()) {
      debug::Printf("Write canceled by application. Writted bytes %d.\r\n", written);
      last_error::Set(ErrorCode::kCancelled, "write " + DevicePath() + ": cancelled after " +
                                                 std::to_string(written) + " of " +
                                                 std::to_string(length) + " bytes");
      result = written;
      return true;
    }
    return false;
  };
  pollfd fds[2] = {{use.fd(), POLLOUT, 0}, {writeWake_, POLLIN, 0}};
  for (;;) {
    const ssize_t n = ::write(use.fd(), data + written, static_cast<size_t>(length - written));
    if (n > 0) {
      written += static_cast<int32_t>(n);
      if (written == length) return written;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      ReportOsError("write", DevicePath(), errno);
      return -1;
    }
    // No room now: wait for it, for the time-out, or for a close or cancel.
    if (waitEnds()) return result;
    const uint64_t now = MonotonicMs();
    const uint64_t left = deadline > now ? deadline - now : 0;
    if (!PollTwo(fds, static_cast<int>(std::min<uint64_t>(left, INT_MAX)))) {
      ReportOsError("poll", DevicePath(), errno);
      return -1;
    }
    if (waitEnds()) return result;
    if (fds[1].revents != 0) Drain(writeWake_);  // left over from a cleared write-cancel
    // Otherwise room, or a hang-up or error that the next write reports.
  }
}

}  // namespace zorvane
