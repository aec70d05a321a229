// Hexadecimal text for byte-exact assertions: "1B 40" <-> {0x1B, 0x40}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test {

std::vector<uint8_t> FromHex(const std::string& hex);
std::string ToHex(const uint8_t* data, size_t length);
inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  return ToHex(bytes.data(), bytes.size());
}

}  // namespace zorvane::test
