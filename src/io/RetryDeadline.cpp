/*
 * Fixes the end time at construction, so successive waits shrink towards it.
 */
#include "io/RetryDeadline.h"

#include "util/clock.h"

namespace zorvane {

RetryDeadline::RetryDeadline(uint32_t timeoutMs, Zero zero)
    : unlimited_(timeoutMs == 0 && zero == Zero::kNoLimit), endMs_(MonotonicMs() + timeoutMs) {}

bool RetryDeadline::Left(uint32_t* waitMs) const {
  if (unlimited_) {
    *waitMs = 0;
    return true;
  }
  const uint64_t now = MonotonicMs();
  // Equality counts as expired, because a wait of 0 would mean no limit.
  if (now >= endMs_) return false;
  *waitMs = static_cast<uint32_t>(endMs_ - now);
  return true;
}

}  // namespace zorvane
