// The host's side of the wire for the simulator tests, written from the byte formats: firmware
// packets, status packets, the challenge answer. Kept apart from both the library and the
// simulator, and checked against worked examples, so a shared mistake cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test::wire {

inline std::vector<uint8_t> FirmwarePacket(uint16_t cmd, uint32_t para,
                                           const std::string& data = {}) {
  const size_t n = data.size();
  std::vector<uint8_t> p = {0x03,
                            0xFF,
                            uint8_t(cmd & 0xFF),
                            uint8_t(cmd >> 8),
                            uint8_t(para & 0xFF),
                            uint8_t((para >> 8) & 0xFF),
                            uint8_t((para >> 16) & 0xFF),
                            uint8_t(para >> 24),
                            uint8_t(n & 0xFF),
                            uint8_t(n >> 8),
                            0,
                            0};
  for (int i = 0; i < 10; ++i)
    p[10] ^= p[i];
  for (char c : data) {
    p[11] ^= uint8_t(c);
    p.push_back(uint8_t(c));
  }
  return p;
}

inline std::vector<uint8_t> Identify() {
  return FirmwarePacket(0x0020, 0, "DEVICE??");
}

// True when `p` holds an 8-byte status packet of the given type with a correct check.
inline bool IsStatusPacket(const std::vector<uint8_t>& p, size_t at, uint8_t type) {
  if (p.size() < at + 8 || p[at] != 'S' || p[at + 6] != type) return false;
  uint8_t sum = 0;
  for (size_t i = at; i < at + 8; ++i)
    sum ^= p[i];
  return sum == 0;
}

// CRC-16/XMODEM, table-free, byte at a time.
inline uint16_t Crc16Xmodem(const std::vector<uint8_t>& bytes) {
  uint16_t crc = 0;
  for (uint8_t b : bytes) {
    crc = uint16_t(crc ^ (b << 8));
    for (int k = 0; k < 8; ++k)
      crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The status-report challenge for connection type `t` (1 USB, 2 TCP, 3 serial).
inline std::vector<uint8_t> Challenge(const uint8_t c[4], uint8_t t) {
  return {0x1F, 0x28, 0x63, 0x0A, 0x00, 0x1B, 0x40, c[0], c[1], t, 0x00, c[2], c[3], 0x1B, 0x40};
}

}  // namespace zorvane::test::wire
