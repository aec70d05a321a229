#include "io/linux/UsbPrinterNode_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/linux/DeviceOpen.h"
#include "io/linux/UsbSysfs_linux.h"
#include "util/debug_log.h"
#include "util/os_error.h"

namespace zorvane {
namespace {

void ExplainPermission(const std::string& path, const char* who) {
  usb_sysfs::PrinterInterface printer;
  char match[96] = "KERNEL==\"lp[0-9]*\"";
  if (usb_sysfs::FindPrinterInterface(path, printer) && printer.hasIds) {
    std::snprintf(match, sizeof match,
                  "KERNEL==\"lp[0-9]*\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\"",
                  printer.vid, printer.pid);
  }
  debug::Printf(
      "%s: %s: permission denied. Add a udev rule, for example in "
      "/etc/udev/rules.d/60-zorvane-usb-printer.rules: SUBSYSTEM==\"usbmisc\", %s, "
      "GROUP=\"lp\", MODE=\"0660\" ; then add your user to the group lp, run "
      "\"udevadm control --reload\" and plug the printer in again\n",
      who, path.c_str(), match);
}

void ExplainBusy(const std::string& path, const char* who) {
  debug::Printf(
      "%s: %s is busy: another program has the printer open, typically CUPS's usb backend "
      "while it prints a job (\"lpstat -o\" lists the jobs, \"fuser -v %s\" shows the process)\n",
      who, path.c_str(), path.c_str());
}

void ExplainOpenFailure(const std::string& path, const char* who, int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return;  // no such node: the name is simply not a present printer's path
    case EACCES:
    case EPERM:
      ExplainPermission(path, who);
      return;
    case EBUSY:
      ExplainBusy(path, who);
      return;
    case ENODEV:
    case ENXIO:
      debug::Printf("%s: %s: the printer is gone (unplugged or switched off)\n", who, path.c_str());
      return;
    default:
      return;  // the failed call itself was reported
  }
}

// Raw mode and exclusive use for a terminal standing in for a printer node.
bool PrepareTerminal(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  return ::ioctl(fd, TIOCEXCL) == 0;
}

}  // namespace

int OpenUsbPrinterNode(const std::string& path, const char* who) {
  if (path.empty()) return -1;
  // The printer driver lets one program in at a time; the lock also keeps out a second port
  // of this library that reaches the node by another name.
  const int fd =
      OpenExclusiveDevice(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 1, 0);
  if (fd < 0) {
    ExplainOpenFailure(path, who, errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ReportFailure(ErrorCode::kNotFound, who, path + " is not a device; not opened as a printer");
    ::close(fd);
    return -1;
  }
  if (::isatty(fd) != 0 && !PrepareTerminal(fd)) {
    ReportOsError("terminal set-up", path, errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace zorvane
