/*
 * Converts between bytes and hexadecimal text, rejecting malformed input with
 * std::invalid_argument.
 */
#include "support/Hex.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace zorvane::test {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // High nibble waiting for its partner, or -1 between bytes. Spaces do not reset it, so "1 B"
  // reads like "1B".
  int pending = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument(hex);
    const int nibble = std::isdigit(static_cast<unsigned char>(c))
                           ? c - '0'
                           : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (pending < 0) {
      pending = nibble;
    } else {
      // For "1B", pending is 1 and nibble 11, giving 0x1B.
      bytes.push_back(static_cast<uint8_t>(pending << 4 | nibble));
      pending = -1;
    }
  }
  // An odd number of digits leaves half a byte over.
  if (pending >= 0) throw std::invalid_argument(hex);
  return bytes;
}

std::string ToHex(const uint8_t* data, size_t length) {
  std::string text;
  char byte[4];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", data[i]);
    text += byte;
  }
  return text;
}

}  // namespace zorvane::test
