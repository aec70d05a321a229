// Kept apart from <termios.h>: the kernel's termios2 (any baud rate) conflicts with it.
#include "LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zorvane::sim {

uint32_t HostLineSpeed(int masterFd) {
  struct termios2 settings {};
  if (ioctl(masterFd, TCGETS2, &settings) != 0) return 0;
  return settings.c_ospeed;
}

}  // namespace zorvane::sim
