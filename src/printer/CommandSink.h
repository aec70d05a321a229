// Where the printer layer writes its commands: one call per command, true only when the port
// accepted every byte. The handle's printer objects are sinks; tests can use a buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvane {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual bool SendCommand(const uint8_t* data, int32_t length) = 0;
};

// One whole command with one call; false also for a command too long for one write.
bool SendWhole(CommandSink& sink, const std::vector<uint8_t>& command);

}  // namespace zorvane
