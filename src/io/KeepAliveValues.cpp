/*
 * Rounds and clamps the request's times and probe count once, while keeping the original
 * milliseconds beside them.
 */
#include "io/KeepAliveValues.h"

namespace zorvane {
namespace {

int WholeSeconds(uint32_t ms) {
  // Adding the remainder's second separately cannot overflow, as ms + 999 could; 1500 gives 2.
  const uint32_t whole = ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
  return static_cast<int>(whole == 0 ? 1 : (whole > 32767 ? 32767 : whole));
}

}  // namespace

KeepAliveValues ReadKeepAliveValues(uint32_t on, uint32_t idleMs, uint32_t intervalMs,
                                    uint32_t count) {
  KeepAliveValues values;
  values.on = (on & 0xFFu) != 0;
  values.idleMs = idleMs;
  values.intervalMs = intervalMs;
  values.idleSeconds = WholeSeconds(idleMs);
  values.intervalSeconds = WholeSeconds(intervalMs);
  values.probes = static_cast<int>(count == 0 ? 1 : (count > 127 ? 127 : count));
  return values;
}

}  // namespace zorvane
