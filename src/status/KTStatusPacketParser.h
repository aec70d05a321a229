// Takes a printer's automatic status packets out of the received bytes. A status packet is 8
// bytes: 'S' (0x53), five payload bytes, a type 0..9 and an XOR check over all eight. Bytes that
// turn out not to belong to a valid packet are handed on as data, in their order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zorvane {

struct StatusPacket {
  std::array<uint8_t, 8> bytes;
  uint8_t Payload(int n) const { return bytes[static_cast<size_t>(n)]; }  // n = 1..5
  uint8_t Type() const { return bytes[6]; }
};

class KTStatusPacketParser {
 public:
  struct Result {
    std::optional<StatusPacket> packet;
    uint8_t data[8];
    int dataCount = 0;
  };

  // Consumes one received byte.
  Result PushStatusByte(uint8_t byte);

  int HeldCount() const { return count_; }
  // Gives up the bytes held for a packet that never completed: copies them (in order) to `out`
  // and starts afresh. Returns their count.
  int TakeHeld(uint8_t out[8]);

 private:
  uint8_t held_[8] = {};
  int count_ = 0;
};

}  // namespace zorvane
