// Where the printer layer writes its commands: one call per command, true only when the port
// accepted every byte. The handle's printer objects are sinks; tests can use a buffer.
#pragma once

#include <cstdint>

namespace zorvane {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual bool SendCommand(const uint8_t* data, int32_t length) = 0;
};

}  // namespace zorvane
