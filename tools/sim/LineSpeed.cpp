// Only the kernel's termios2 definitions here: <termios.h> would clash with them.
#include "LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zorvane::sim {

uint32_t HostLineSpeed(int masterFd) {
  // termios2 carries any rate the host set (also ones without a B constant) as a number.
  termios2 line{};
  if (ioctl(masterFd, TCGETS2, &line) != 0) return 0;
  return line.c_ospeed;
}

}  // namespace zorvane::sim
