/*
 * Scans the host's bytes one at a time through a short sliding window and answers as soon as the
 * window ends in a known request, so several requests in one buffer are answered in order. The
 * challenge request also turns on report mode, after which NextTickMs gives a deadline and Tick
 * sends the periodic reports. Requests and reports draw on the same settings, error bits and byte
 * counter.
 */
#include "StatusResponder.h"

#include <climits>

#include "StatusPacket.h"

namespace zorvane::sim {
namespace {

// Must hold the longest pattern in Byte, which has 15 bytes; a pattern longer than the window
// could never match.
constexpr size_t kWindow = 16;
constexpr int kAny = -1;

}  // namespace

DeviceOutput StatusResponder::Receive(const uint8_t* data, size_t length, int64_t nowMs) {
  DeviceOutput out;
  for (size_t i = 0; i < length; ++i)
    Byte(data[i], nowMs, out);
  return out;
}

bool StatusResponder::EndsWith(std::initializer_list<int> pattern) const {
  if (window_.size() < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Compares from the newest byte backwards: i = 0 pairs the pattern's last element with
    // Recent(0). The size check above keeps Recent from indexing before the start of the window.
    const int expected = *(pattern.end() - 1 - i);
    if (expected != kAny && Recent(i) != expected) return false;
  }
  return true;
}

void StatusResponder::Byte(uint8_t byte, int64_t nowMs, DeviceOutput& out) {
  // Counts before the silent check, so a silent printer still counts, and request bytes count like
  // print data. The counter wraps at 2^32.
  ++received_;
  window_.push_back(byte);
  if (window_.size() > kWindow) window_.pop_front();
  if (settings_.silent) return;

  // The range check keeps request - 1 within the four entries of realTimeStatus.
  if (EndsWith({0x10, 0x04, kAny}) && Recent(0) >= 1 && Recent(0) <= 4) {
    const int request = Recent(0);
    uint8_t status = settings_.realTimeStatus[request - 1];
    if (settings_.offline && request <= 2) status |= 0x08;
    if (settings_.media != nullptr) status |= settings_.media->RealTimeBits(request);
    out.replies.push_back({status});
  } else if (EndsWith({0x1F, 0x28, 0x63, 0x0A, 0x00, 0x1B, 0x40, kAny, kAny, kAny, 0x00, kAny, kAny,
                       0x1B, 0x40})) {
    // Offsets count back from the closing 0x1B 0x40 at 1 and 0. The fixed 0x00 sits at 4 and the
    // wildcard at 5 is left out, so the challenge is taken oldest byte first from 7, 6, 3 and 2.
    const uint8_t challenge[4] = {Recent(7), Recent(6), Recent(3), Recent(2)};
    const uint16_t answer = ChallengeAnswerOf(challenge);
    out.replies.push_back(BuildStatusPacket(1, static_cast<uint8_t>(answer >> 8),
                                            static_cast<uint8_t>(answer), settings_.dotsPerMm,
                                            settings_.resolution1, settings_.resolution2));
    reportMode_ = true;
    Report(out);
    nextReportMs_ = nowMs + settings_.reportIntervalMs;
  } else if (EndsWith({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, kAny, kAny, kAny, kAny})) {
    // Everything before the request has been printed by now, unless the printer is off-line
    // or in error.
    if (settings_.offline || ErrorBits() != 0) return;
    // Returns the request's four wildcard bytes in the order they came, so the host can match the
    // answer to its request.
    out.replies.push_back({0x37, 0x22, Recent(3), Recent(2), Recent(1), Recent(0), 0x00});
    if (reportMode_) Counts(out);
  } else if (EndsWith({0x1F, 0x28, 0x4C, 0x04, 0x00, 0x53, kAny, kAny, kAny})) {
    labelAdjustment2_ = static_cast<int8_t>(Recent(2));
    labelAdjustment1_ = static_cast<int8_t>(Recent(1));
    out.replies.push_back(BuildStatusPacket(4, Recent(2), Recent(1), 0, 0, 0));
  } else if (EndsWith({0x10, 0x05, 0x01})) {
    // Clears only the configured bits; those of the media state are read afresh by ErrorBits and
    // stay for as long as it reports them.
    settings_.errorBits = 0;
  }
}

void StatusResponder::Report(DeviceOutput& out) {
  out.replies.push_back(BuildStatusPacket(0, 0, settings_.infoBits, ErrorBits(),
                                          static_cast<uint8_t>(settings_.reportLevel >> 8),
                                          static_cast<uint8_t>(settings_.reportLevel)));
}

uint8_t StatusResponder::ErrorBits() const {
  const uint8_t media = settings_.media != nullptr ? settings_.media->ErrorBits() : 0;
  return static_cast<uint8_t>(settings_.errorBits | media);
}

void StatusResponder::Counts(DeviceOutput& out) {
  const uint32_t printed = settings_.offline ? 0 : received_;
  out.replies.push_back(BuildStatusPacket(
      3, static_cast<uint8_t>(received_ >> 24), static_cast<uint8_t>(received_ >> 16),
      static_cast<uint8_t>(received_ >> 8), static_cast<uint8_t>(received_), 0));
  out.replies.push_back(BuildStatusPacket(
      2, static_cast<uint8_t>(printed), static_cast<uint8_t>(printed >> 8),
      static_cast<uint8_t>(printed >> 16), static_cast<uint8_t>(printed >> 24), 0));
}

DeviceOutput StatusResponder::Tick(int64_t nowMs) {
  DeviceOutput out;
  if (!reportMode_ || settings_.silent || nowMs < nextReportMs_) return out;
  Report(out);
  Counts(out);
  // Counts from the actual call, not from the missed deadline, so a late call sends one report and
  // no backlog: due at 1000, called at 3500 with an interval of 1000, the next is due at 4500.
  nextReportMs_ = nowMs + settings_.reportIntervalMs;
  return out;
}

int64_t StatusResponder::NextTickMs() const {
  return reportMode_ && !settings_.silent ? nextReportMs_ : INT64_MAX;
}

}  // namespace zorvane::sim
