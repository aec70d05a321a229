/*
 * Turns a failed open into advice for the user. One function tells an unanswered handshake from
 * other failures by the library's code; the other picks a sentence by the saved error number and
 * the port's kind. Both work only from the arguments they get, never from the live errno, so other
 * calls may come between the failure and the message.
 */
#include "OpenFailure.h"

#include <cerrno>

namespace zvtool {

bool HandshakeUnanswered(const OpenFailure& failure) {
  return failure.code == RB_ERROR_NO_ANSWER || failure.code == RB_ERROR_NONE;
}

std::string OpenFailureHint(const PortName& port, const OpenFailure& failure) {
  const bool device = port.kind == PortKind::kSerial || port.kind == PortKind::kUsb;
  switch (failure.osError) {
    case EACCES:
    case EPERM:
      if (port.kind == PortKind::kFile) return "check that you may write the file and its folder";
      if (device) {
        return "add yourself to the dialout group (sudo usermod -aG dialout $USER, then log in "
               "again) or add a udev rule";
      }
      return "";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      if (port.kind == PortKind::kFile) return "check that the folder exists";
      if (device) {
        return "check the name: ls /dev/ttyUSB* /dev/ttyS* /dev/usb/lp* shows the ports present "
               "(duskforge-cli list-ports names them too)";
      }
      return "";
    case EBUSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Case labels must differ, and on Linux this value equals EAGAIN, so the label is compiled in
    // only where the two are distinct.
    case EWOULDBLOCK:
#endif
      return port.kind == PortKind::kUsb
                 ? "another program holds the printer (often CUPS): stop it or its queue"
                 : "another program holds the port";
    case ECONNREFUSED:
      return "nothing listens at " + port.host + ":" + std::to_string(port.port) +
             ": check the address and the printer's raw print port (usually 9100)";
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
      return "check the network, the cable and the printer's address";
    case EISDIR:
      return "name a file, not a folder";
    // An osError of 0 ends here too. RunPrint leaves out its "try:" line when the hint is empty.
    default:
      return "";
  }
}

}  // namespace zvtool
