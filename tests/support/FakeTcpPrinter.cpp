/*
 * Runs a TCP server on a thread that takes one connection at a time and drains, stalls, slows down
 * or cuts it as the chosen fault demands. The thread polls in short slices so that it notices the
 * stop flag, which the destructor raises before joining. Received bytes reach the test through a
 * mutex; the flag and the connection count are atomic.
 */
#include "support/FakeTcpPrinter.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zorvane::test {
namespace {

constexpr int kSmallBuffer = 4096;
constexpr int kLookEveryMs = 20;

// Waits up to `ms` for input on `fd`, or for the test's end.
bool Readable(int fd, int ms) {
  pollfd fds{fd, POLLIN, 0};
  return ::poll(&fds, 1, ms) > 0;
}

}  // namespace

const char* FaultName(PrinterFault fault) {
  switch (fault) {
    case PrinterFault::kNone:
      return "none";
    case PrinterFault::kCloseAfter:
      return "close-after";
    case PrinterFault::kResetAfter:
      return "reset-after";
    case PrinterFault::kNeverRead:
      return "never-read";
    case PrinterFault::kSlow:
      return "slow";
  }
  return "?";
}

FakeTcpPrinter::FakeTcpPrinter(PrinterFault fault, size_t limit)
    : fault_(fault), limit_(limit), listener_(ListenTcp()) {
  if (fault_ == PrinterFault::kNeverRead) {
    // Accepted connections inherit the listener's receive buffer.
    const int size = kSmallBuffer;
    ::setsockopt(listener_.fd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  // Started last, once the receive buffer is set, because the thread uses the listener at once.
  thread_ = std::thread([this] {
    while (!stop_) {
      if (!Readable(listener_.fd(), kLookEveryMs)) continue;
      TestSocket connection = AcceptTcp(listener_, 1000);
      if (!connection.Valid()) continue;
      ++connections_;
      Serve(std::move(connection));
    }
  });
}

FakeTcpPrinter::~FakeTcpPrinter() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::string FakeTcpPrinter::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void FakeTcpPrinter::Serve(TestSocket connection) {
  const int fd = connection.fd();
  size_t taken = 0;
  char buffer[65536];
  const bool limited = fault_ == PrinterFault::kCloseAfter || fault_ == PrinterFault::kResetAfter;
  while (!stop_) {
    if (fault_ == PrinterFault::kNeverRead) {
      ::poll(nullptr, 0, kLookEveryMs);  // only the test's end matters
      continue;
    }
    // Checked before waiting for input, so a limit of 0 ends the connection without reading a
    // byte.
    if (limited && taken >= limit_) break;
    if (!Readable(fd, fault_ == PrinterFault::kSlow ? 100 : kLookEveryMs)) continue;
    size_t want = sizeof buffer;
    // Keeps the total exact: with a limit of 100000, a full first read of 65536 leaves at most
    // 34464 for the next.
    if (limited) want = std::min(want, limit_ - taken);
    if (fault_ == PrinterFault::kSlow) want = std::min(want, limit_);
    const ssize_t n = ::recv(fd, buffer, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the host closed (or failed)
    taken += static_cast<size_t>(n);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<size_t>(n));
    }
    // With a limit of 1000 this pause caps the rate at about 10000 bytes a second.
    if (fault_ == PrinterFault::kSlow) ::poll(nullptr, 0, 100);
  }
  if (fault_ == PrinterFault::kResetAfter) {
    // Linger on with a time of 0 turns the coming close into a reset, so it must be set while the
    // descriptor is still open.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
}

}  // namespace zorvane::test
