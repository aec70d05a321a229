// Stands between the lines and the print sink: while the printer cannot print (paper out,
// cover open) the bytes that arrive are not printed, as a printer without paper loses a job
// sent to it anyway. Counts and logs what it dropped, so that a host that does not wait for
// the printer shows up as a missing print.
#pragma once

#include <functional>
#include <string>

#include "MediaState.h"
#include "PrintSink.h"

namespace zorvane::sim {

class MediaGate : public PrintSink {
 public:
  using Logger = std::function<void(const std::string&)>;

  MediaGate(const MediaState& state, PrintSink* next, Logger log)
      : state_(state), next_(next), log_(std::move(log)) {}

  void Received(uint64_t source, const uint8_t* data, size_t length, int64_t nowNs) override;
  void Ended(uint64_t source, int64_t nowNs) override;
  uint64_t Dropped() const { return dropped_; }

 private:
  const MediaState& state_;
  PrintSink* next_;
  Logger log_;
  uint64_t dropped_ = 0;
};

}  // namespace zorvane::sim
