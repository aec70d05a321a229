/*
 * Runs all services in one thread, round after round: Advance on each, then Watch and NextEventNs
 * to collect descriptors and the nearest deadline, then one ppoll, then Handle with the results.
 * Entry 0 of the list is the stop descriptor, and the services' entries follow in the order of the
 * vector. The first verdict other than kGoOn ends the loop and sets the exit code.
 */
#include "ServeLoop.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace zorvane::sim {
namespace {

int ExitCode(Verdict verdict) {
  return verdict == Verdict::kStop ? 0 : 1;
}

}  // namespace

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int Serve(int stopFd, const std::vector<Service*>& services) {
  std::vector<pollfd> fds;
  std::vector<size_t> firstFd(services.size());
  while (true) {
    int64_t now = MonotonicNs();
    for (Service* service : services) {
      const Verdict verdict = service->Advance(now);
      if (verdict != Verdict::kGoOn) return ExitCode(verdict);
    }
    fds.assign(1, pollfd{stopFd, POLLIN, 0});
    int64_t next = INT64_MAX;
    for (size_t i = 0; i < services.size(); ++i) {
      firstFd[i] = fds.size();
      services[i]->Watch(fds, now);
      next = std::min(next, services[i]->NextEventNs());
    }
    // Paced bytes are due a fraction of a millisecond apart: wait with nanosecond precision.
    timespec timeout{};
    const timespec* timeoutPointer = nullptr;
    if (next != INT64_MAX) {
      // The clock is read again because Advance and Watch took time. An overdue deadline becomes
      // 0, since ppoll rejects a negative timeout; 1500000000 ns splits into 1 s and 500000000 ns.
      const int64_t waitNs = std::max<int64_t>(0, next - MonotonicNs());
      timeout = {static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
      timeoutPointer = &timeout;
    }
    if (ppoll(fds.data(), fds.size(), timeoutPointer, nullptr) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents != 0) return 0;
    now = MonotonicNs();
    for (size_t i = 0; i < services.size(); ++i) {
      const Verdict verdict = services[i]->Handle(fds.data() + firstFd[i], now);
      if (verdict != Verdict::kGoOn) return ExitCode(verdict);
    }
  }
}

}  // namespace zorvane::sim
