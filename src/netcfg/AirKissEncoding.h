// The AirKiss encoding: the network name and password travel in the lengths of broadcast UDP
// datagrams (each datagram is that many zero bytes). One pass of the list is the guide field,
// the magic field (total length and the name's check) 20 times, then 30 times the prefix
// field (password length and its check) followed by the data in 4-byte blocks, each with its
// check and index. Checks are CRC-8/MAXIM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::airkiss {

constexpr size_t kMaxSsidLength = 32;
constexpr size_t kMaxPasswordLength = 64;
constexpr int kGuideRepetitions = 50;
constexpr int kMagicRepetitions = 20;
constexpr int kDataRepetitions = 30;

// CRC-8/MAXIM: polynomial 0x31 bit-reflected (0x8C with right shifts), start 0, no final XOR.
uint8_t Crc8(const uint8_t* data, size_t length);

// The datagram lengths of one pass for `ssid`, `password` and the session's random byte.
// Empty when the name is empty or longer than 32 bytes, or the password is longer than 64.
std::vector<uint16_t> EncodeLengths(const std::string& ssid, const std::string& password,
                                    uint8_t random);

}  // namespace zorvane::airkiss
