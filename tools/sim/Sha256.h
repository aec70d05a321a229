// SHA-256, for the simulator to report what it received.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::sim {

std::string Sha256Hex(const uint8_t* data, size_t length);
inline std::string Sha256Hex(const std::vector<uint8_t>& data) {
  return Sha256Hex(data.data(), data.size());
}

}  // namespace zorvane::sim
