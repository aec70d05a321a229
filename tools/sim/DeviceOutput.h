// What a part of the simulated printer sends back in answer to received bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvane::sim {

struct DeviceOutput {
  std::vector<std::vector<uint8_t>> replies;  // each written as one unit
  uint32_t newBaudrate = 0;                   // switch the line after the replies, if not 0

  void Append(DeviceOutput&& other) {
    for (auto& reply : other.replies)
      replies.push_back(std::move(reply));
    if (other.newBaudrate != 0) newBaudrate = other.newBaudrate;
  }
};

}  // namespace zorvane::sim
