// termios2 only here: the kernel's header cannot be used beside <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <stdexcept>

#include "support/Pty.h"

namespace zorvane::test {

LineSettings ReadLineSettings(int fd) {
  termios2 line{};
  if (ioctl(fd, TCGETS2, &line) != 0) throw std::runtime_error("TCGETS2 failed");
  LineSettings settings;
  settings.iflag = line.c_iflag;
  settings.oflag = line.c_oflag;
  settings.cflag = line.c_cflag;
  settings.lflag = line.c_lflag;
  settings.ispeed = line.c_ispeed;
  settings.ospeed = line.c_ospeed;
  settings.vstart = line.c_cc[VSTART];
  settings.vstop = line.c_cc[VSTOP];
  settings.vmin = line.c_cc[VMIN];
  settings.vtime = line.c_cc[VTIME];
  return settings;
}

bool IsExclusive(int fd) {
  int exclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &exclusive) != 0) throw std::runtime_error("TIOCGEXCL failed");
  return exclusive != 0;
}

}  // namespace zorvane::test
