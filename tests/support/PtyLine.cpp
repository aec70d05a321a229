/*
 * Queries an open tty descriptor for its line settings and its exclusive flag, turning a failed
 * query into a std::runtime_error instead of a default value.
 */
#include <sys/ioctl.h>

#include <stdexcept>

#include "support/Pty.h"

namespace zorvane::test {

LineSettings ReadLineSettings(int fd) {
  LineSettings settings;
  if (!serial_line::Read(fd, settings))
    throw std::runtime_error("reading the line settings failed");
  return settings;
}

bool IsExclusive(int fd) {
  int exclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &exclusive) != 0) throw std::runtime_error("TIOCGEXCL failed");
  return exclusive != 0;
}

}  // namespace zorvane::test
