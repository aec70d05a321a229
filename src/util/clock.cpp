#include "util/clock.h"

#include <ctime>

namespace zorvane {
namespace {

int64_t MonotonicWholeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec);
}

}  // namespace

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

WholeSecondDeadline::WholeSecondDeadline(uint32_t timeoutMs)
    : startSecond_(MonotonicWholeSeconds()),
      limitSeconds_((static_cast<int64_t>(timeoutMs) + 999) / 1000) {}

bool WholeSecondDeadline::Passed() const {
  return MonotonicWholeSeconds() - startSecond_ > limitSeconds_;
}

std::chrono::steady_clock::time_point WholeSecondDeadline::Horizon() const {
  // steady_clock is CLOCK_MONOTONIC on Linux; the deadline passes at the start of second
  // start + limit + 1.
  return std::chrono::steady_clock::time_point(
      std::chrono::seconds(startSecond_ + limitSeconds_ + 1));
}

}  // namespace zorvane
