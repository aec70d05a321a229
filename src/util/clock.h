// Time sources shared by the library.
#pragma once

#include <chrono>
#include <cstdint>

namespace zorvane {

// Milliseconds since 1970-01-01 00:00 UTC: the time stamps that callers see.
uint64_t NowMs();

// Milliseconds on a clock that never jumps: elapsed-time measurements and time-outs.
uint64_t MonotonicMs();

// The overall limit of the blocking port operations: (timeout + 999) / 1000 whole seconds,
// compared against whole-second readings, so a limit of 2 lasts two to three seconds and a
// limit of 0 lasts until the second changes.
class WholeSecondDeadline {
 public:
  explicit WholeSecondDeadline(uint32_t timeoutMs);
  bool Passed() const;
  // The latest moment at which Passed() can still be false, for bounded waits.
  std::chrono::steady_clock::time_point Horizon() const;

 private:
  int64_t startSecond_;
  int64_t limitSeconds_;
};

}  // namespace zorvane
