// The time-out of a port operation that tries again until it succeeds or the time is up (a
// send that waits for room, a receive that passes over datagrams that do not count): how long
// the next wait may last, measured from the operation's start, not from each try.
#pragma once

#include <cstdint>

namespace zorvane {

class RetryDeadline {
 public:
  // What a time-out of 0 means: no limit at all, or only what can be done at once.
  enum class Zero { kNoLimit, kAtOnce };

  RetryDeadline(uint32_t timeoutMs, Zero zero);

  // False once the time is up; otherwise the longest next wait in `waitMs` (0: no limit).
  bool Left(uint32_t* waitMs) const;

 private:
  bool unlimited_;
  uint64_t endMs_;  // on MonotonicMs
};

}  // namespace zorvane
