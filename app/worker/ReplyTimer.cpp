#include "ReplyTimer.h"

#include <algorithm>
#include <cmath>

ReplyTimer::ReplyTimer(bool adaptive, uint32_t ceilingMs, uint32_t floorMs)
    : adaptive_(adaptive), ceilingMs_(ceilingMs), floorMs_(std::min(floorMs, ceilingMs)) {}

uint32_t ReplyTimer::timeoutMs(uint32_t wireMs) const {
  if (!adaptive_ || !measured_) return ceilingMs_;
  uint32_t timeout = backedOffMs_;
  if (timeout == 0) {
    const double estimate = smoothedMs_ + std::max(4.0 * deviationMs_, 10.0);
    timeout = static_cast<uint32_t>(std::ceil(estimate));
  }
  timeout = std::clamp(timeout, floorMs_, ceilingMs_);
  // The wire time on top, but never beyond what the fixed time-out would have allowed it.
  return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(timeout) + wireMs,
                                                  std::max<uint64_t>(ceilingMs_, wireMs)));
}

void ReplyTimer::replied(int64_t elapsedMs, uint32_t wireMs, bool retried) {
  // A reply to a request sent more than once keeps the longer time-out until a request
  // answered at its first attempt gives a sample again.
  if (!adaptive_ || retried) return;
  backedOffMs_ = 0;
  const double sample = std::max<double>(static_cast<double>(elapsedMs) - wireMs, 0.0);
  if (!measured_) {
    measured_ = true;
    smoothedMs_ = sample;
    deviationMs_ = sample / 2;
    return;
  }
  deviationMs_ = 0.75 * deviationMs_ + 0.25 * std::fabs(smoothedMs_ - sample);
  smoothedMs_ = 0.875 * smoothedMs_ + 0.125 * sample;
}

void ReplyTimer::timedOut() {
  if (!adaptive_ || !measured_) return;
  const uint32_t current = timeoutMs(0);
  backedOffMs_ = current >= ceilingMs_ / 2 ? ceilingMs_ : current * 2;
}

uint32_t WireMs(uint64_t bytes, uint32_t baudrate) {
  if (baudrate == 0) return 0;
  return static_cast<uint32_t>(
      std::min<uint64_t>((bytes * 10 * 1000 + baudrate - 1) / baudrate, UINT32_MAX));
}
