#include "util/clock.h"

#include <chrono>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zorvane {
namespace {

// The monotonic clock of the waits: steady_clock, which is CLOCK_MONOTONIC on Linux and the
// performance counter on Windows, so that Horizon() below is on the same clock.
int64_t MonotonicWholeSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

uint64_t NowMs() {
#if defined(_WIN32)
  // The system time in 100-nanosecond intervals since 1601-01-01 UTC, moved to 1970.
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - 116444736000000000ull) / 10u / 1000u;
#else
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
#endif
}

uint64_t MonotonicMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

WholeSecondDeadline::WholeSecondDeadline(uint32_t timeoutMs)
    : startSecond_(MonotonicWholeSeconds()),
      limitSeconds_((static_cast<int64_t>(timeoutMs) + 999) / 1000) {}

bool WholeSecondDeadline::Passed() const {
  return MonotonicWholeSeconds() - startSecond_ > limitSeconds_;
}

std::chrono::steady_clock::time_point WholeSecondDeadline::Horizon() const {
  // The deadline passes at the start of second start + limit + 1.
  return std::chrono::steady_clock::time_point(
      std::chrono::seconds(startSecond_ + limitSeconds_ + 1));
}

}  // namespace zorvane
