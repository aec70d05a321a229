// The baud rate the host set on a pseudo-terminal, read from the master side.
#pragma once

#include <cstdint>

namespace zorvane::sim {

// 0 when it cannot be read.
uint32_t HostLineSpeed(int masterFd);

}  // namespace zorvane::sim
