/*
 * Plays a printer from one thread, which sleeps in poll until input arrives, a status report falls
 * due or the stop pipe is written. Input goes to both the firmware and the status logic, and their
 * replies leave together. The test's calls and the loop share the status settings and the frozen
 * flag under one mutex.
 */
#include "StatusPrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "ServeLoop.h"

namespace zorvane::test {
namespace {

int64_t NowMs() {
  return sim::MonotonicNs() / 1000000;
}

sim::StatusSettings Settings(uint32_t reportIntervalMs) {
  sim::StatusSettings settings;
  settings.reportIntervalMs = reportIntervalMs;
  return settings;
}

}  // namespace

StatusPrinter::StatusPrinter(uint32_t reportIntervalMs) : status_(Settings(reportIntervalMs)) {
  if (pipe2(stop_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this] { Serve(); });
}

StatusPrinter::~StatusPrinter() {
  if (thread_.joinable()) {
    // The byte wakes a poll that may have no timeout. The join must come before the descriptors
    // close, since the thread still polls them.
    const char byte = 0;
    const ssize_t ignored = write(stop_[1], &byte, 1);
    (void)ignored;
    thread_.join();
  }
  for (const int fd : stop_) {
    if (fd >= 0) close(fd);
  }
}

void StatusPrinter::Report(uint8_t errorBits, uint8_t infoBits) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_.Settings().errorBits = errorBits;
  status_.Settings().infoBits = infoBits;
}

void StatusPrinter::Freeze() {
  std::lock_guard<std::mutex> lock(mutex_);
  frozen_ = true;
}

void StatusPrinter::Send(const sim::DeviceOutput& output) {
  for (const std::vector<uint8_t>& reply : output.replies)
    pty_.Send(reply, 1000);
}

void StatusPrinter::Serve() {
  while (true) {
    int timeoutMs = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const int64_t due = status_.NextTickMs();
      if (!frozen_ && due != INT64_MAX) {
        // An overdue tick gives 0, because poll takes a negative timeout as endless. Due at 1500
        // with the clock at 1480 waits 20 ms.
        timeoutMs = static_cast<int>(std::clamp<int64_t>(due - NowMs(), 0, INT_MAX));
      }
    }
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {pty_.Master(), POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) < 0) return;
    if (fds[0].revents != 0) return;
    sim::DeviceOutput output;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (fds[1].revents & POLLIN) {
        uint8_t buffer[4096];
        const ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
        // A frozen printer still reads its input but drops it; unread bytes would keep waking the
        // poll.
        if (n > 0 && !frozen_) {
          const auto count = static_cast<size_t>(n);
          output.Append(device_.Receive(buffer, count));
          output.Append(status_.Receive(buffer, count, NowMs()));
        }
      }
      if (!frozen_ && status_.NextTickMs() <= NowMs()) output.Append(status_.Tick(NowMs()));
    }
    // Sent after the lock is released, so a slow write does not hold up Report or Freeze.
    Send(output);
  }
}

}  // namespace zorvane::test
