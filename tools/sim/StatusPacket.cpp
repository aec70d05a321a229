#include "StatusPacket.h"

namespace zorvane::sim {

std::vector<uint8_t> BuildStatusPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                                       uint8_t p5) {
  std::vector<uint8_t> packet = {'S', p1, p2, p3, p4, p5, type};
  uint8_t check = 0;
  for (uint8_t byte : packet)
    check ^= byte;
  packet.push_back(check);
  return packet;
}

uint16_t Crc16Xmodem(const uint8_t* data, size_t length) {
  // Bit by bit: shift each message bit into the register, subtracting the polynomial whenever a
  // one falls out at the top.
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = (crc & 0x8000) != 0;
      const bool in = ((data[i] >> bit) & 1) != 0;
      crc = (crc << 1) & 0xFFFF;
      if (top != in) crc ^= 0x1021;
    }
  }
  return static_cast<uint16_t>(crc);
}

}  // namespace zorvane::sim
