#include "io/linux/KTLptIO_linux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "io/linux/DeviceOpen.h"

namespace zorvane {

KTLptIO_linux::~KTLptIO_linux() {
  Shutdown();
}

bool KTLptIO_linux::Open(const char* name) {
  ResetStateFlags();
  SetReadBlocked(true);
  SetReadCancel(true);
  if (name == nullptr || *name == '\0') return false;
  if (!PrepareWakeups()) return false;
  const int fd = OpenExclusiveDevice(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 1, 0);
  if (fd < 0) return false;
  // Not shared: a tty standing in for the printer is made exclusive; the kernel's printer
  // drivers allow one opener by themselves.
  if (::isatty(fd) != 0) ::ioctl(fd, TIOCEXCL);
  AttachDevice(fd, name);
  SetOpened(true);
  return true;
}

}  // namespace zorvane
