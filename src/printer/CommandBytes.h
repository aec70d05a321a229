// How caller arguments become parameter bytes of printer commands: one-byte parameters are the
// argument's low byte (values outside 0..255 wrap, nothing is rejected), two-byte parameters
// keep bits 0 to 15 in the byte order the command asks for.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvane {

using Command = std::vector<uint8_t>;

inline uint8_t LowByte(int32_t value) {
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

inline void AppendLE16(Command& command, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  command.push_back(static_cast<uint8_t>(bits & 0xFFu));
  command.push_back(static_cast<uint8_t>((bits >> 8) & 0xFFu));
}

inline void AppendBE16(Command& command, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  command.push_back(static_cast<uint8_t>((bits >> 8) & 0xFFu));
  command.push_back(static_cast<uint8_t>(bits & 0xFFu));
}

inline void AppendBE32(Command& command, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    command.push_back(static_cast<uint8_t>((value >> shift) & 0xFFu));
  }
}

}  // namespace zorvane
