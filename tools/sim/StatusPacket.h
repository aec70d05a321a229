// The printer's status packets and its answer to the status-report challenge.
// This mirrors the library's host-side status code on purpose: the simulator is written
// separately from the byte layout, so a mistake shared by both sides cannot pass the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane::sim {

// 'S', five payload bytes, the packet type, then the XOR of those seven bytes.
std::vector<uint8_t> BuildStatusPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                                       uint8_t p5);

// CRC-16/XMODEM: polynomial 0x1021, register starting at 0, bits taken most significant first,
// no final XOR.
uint16_t Crc16Xmodem(const uint8_t* data, size_t length);

// The firmware's answer to the challenge bytes c1..c4: the CRC-16/XMODEM over them.
inline uint16_t ChallengeAnswerOf(const uint8_t challenge[4]) {
  return Crc16Xmodem(challenge, 4);
}

}  // namespace zorvane::sim
