// The reply time-out of one line, adapted to the reply times measured on it, as TCP's
// retransmission timer does: a smoothed reply time plus four times its mean deviation, at
// least `floorMs` and at most `ceilingMs`. Until a reply was measured, and after the line went
// quiet, the ceiling is used, so a printer that stops answering gets the whole time it always
// had. Replies to a request that was sent more than once are not measured (which copy they
// answer is not known). The time a request needs on the wire is added on top, so a long packet
// on a slow line is not given up early.
#pragma once

#include <cstdint>

class ReplyTimer {
 public:
  // `adaptive` false: always the ceiling, as the window's fixed parameters ask.
  ReplyTimer(bool adaptive, uint32_t ceilingMs, uint32_t floorMs = kFloorMs);

  static constexpr uint32_t kFloorMs = 100;

  // The time-out for the next attempt of a request that needs `wireMs` to be sent.
  uint32_t timeoutMs(uint32_t wireMs) const;
  // A reply came `elapsedMs` after the request started; `retried`: it was not the first
  // attempt of its request.
  void replied(int64_t elapsedMs, uint32_t wireMs, bool retried);
  // An attempt got no answer at all: the next one waits twice as long (up to the ceiling).
  void timedOut();

 private:
  bool adaptive_;
  uint32_t ceilingMs_;
  uint32_t floorMs_;
  bool measured_ = false;
  double smoothedMs_ = 0;
  double deviationMs_ = 0;
  uint32_t backedOffMs_ = 0;  // 0 when not backed off
};

// The time `bytes` need on a serial line at `baudrate` (10 bits a byte); 0 when the rate is
// not known (USB, network).
uint32_t WireMs(uint64_t bytes, uint32_t baudrate);
