// The keep-alive request of a TCP port (on, idle time before the first probe, interval between
// probes, unanswered probes that end the connection) read once into the forms the systems
// take: milliseconds as given, or whole seconds and a probe count within the ranges that
// socket options accept.
#pragma once

#include <cstdint>

namespace zorvane {

struct KeepAliveValues {
  bool on = false;  // the low byte of the request's `on` is not zero
  uint32_t idleMs = 0;
  uint32_t intervalMs = 0;
  // Rounded up to whole seconds, 1 to 32767.
  int idleSeconds = 1;
  int intervalSeconds = 1;
  int probes = 1;  // 1 to 127
};

KeepAliveValues ReadKeepAliveValues(uint32_t on, uint32_t idleMs, uint32_t intervalMs,
                                    uint32_t count);

}  // namespace zorvane
