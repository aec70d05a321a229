/*
 * Forwards print bytes to the next sink while the shared media state allows printing, and
 * otherwise counts and logs them; end-of-source events pass on in either state.
 */
#include "MediaGate.h"

namespace zorvane::sim {
namespace {

// Real-time status requests (DLE EOT 1..4) are answered off-line too; they are not print data.
size_t PrintBytes(const uint8_t* data, size_t length) {
  size_t count = length;
  // The bound i + 2 < length keeps the three-byte look-ahead inside the buffer; 10 04 01 41 42
  // gives 5 - 3 = 2.
  for (size_t i = 0; i + 2 < length; ++i) {
    if (data[i] == 0x10 && data[i + 1] == 0x04 && data[i + 2] >= 1 && data[i + 2] <= 4) {
      count -= 3;
      i += 2;
    }
  }
  return count;
}

}  // namespace

void MediaGate::Received(uint64_t source, const uint8_t* data, size_t length, int64_t nowNs) {
  if (!state_.CanPrint()) {
    const size_t lost = PrintBytes(data, length);
    // A chunk holding nothing but status requests leaves both counter and log untouched.
    if (lost == 0) return;
    dropped_ += lost;
    log_("not printed (" + std::string(state_.paperOut ? "paper out" : "cover open") +
         "): " + std::to_string(lost) + " bytes");
    return;
  }
  if (next_ != nullptr) next_->Received(source, data, length, nowNs);
}

void MediaGate::Ended(uint64_t source, int64_t nowNs) {
  if (next_ != nullptr) next_->Ended(source, nowNs);
}

}  // namespace zorvane::sim
