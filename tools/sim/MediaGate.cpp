#include "MediaGate.h"

namespace zorvane::sim {

void MediaGate::Received(uint64_t source, const uint8_t* data, size_t length, int64_t nowNs) {
  if (!state_.CanPrint()) {
    dropped_ += length;
    log_("not printed (" + std::string(state_.paperOut ? "paper out" : "cover open") +
         "): " + std::to_string(length) + " bytes");
    return;
  }
  if (next_ != nullptr) next_->Received(source, data, length, nowNs);
}

void MediaGate::Ended(uint64_t source, int64_t nowNs) {
  if (next_ != nullptr) next_->Ended(source, nowNs);
}

}  // namespace zorvane::sim
