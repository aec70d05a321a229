// Takes the firmware-protocol packets out of what a printer receives, so that the rest is
// print data: a packet is a start byte 03, the host's head byte FF, a header whose check byte
// holds, and data whose check byte holds. Bytes that may begin a packet are held until that is
// decided; everything else passes at once and in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane::sim {

class FirmwarePacketFilter {
 public:
  // Appends the print data among `data` to `out`.
  void Push(const uint8_t* data, size_t length, std::vector<uint8_t>& out);
  // The stream ended: a packet cut short is print data after all.
  void Flush(std::vector<uint8_t>& out);
  // Packets taken out so far.
  uint64_t PacketsRemoved() const { return removed_; }

 private:
  // Decides what can be decided about the held bytes; with `final`, all of them.
  void Drain(std::vector<uint8_t>& out, bool final);

  std::vector<uint8_t> held_;
  uint64_t removed_ = 0;
};

}  // namespace zorvane::sim
