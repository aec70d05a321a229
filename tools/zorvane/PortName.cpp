/*
 * Turns the PORT argument into a PortName and opens the connection it describes. ParsePortName
 * takes the kind from the text before the first colon and leaves the host and port of network
 * printers to ParseHostAndPort. OpenPort later hands the parsed fields to the library call for
 * that kind. Parsing opens nothing, so a mistyped name is reported as a message, while a failed
 * open comes back as a null handle with an OpenFailure.
 */
#include "PortName.h"

#include <cctype>

#include "CommandLine.h"
#include "OpenFailure.h"

namespace zvtool {
namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool ParseHostAndPort(const std::string& kind, const std::string& rest, int32_t fallback,
                      PortName& port, std::string& error) {
  port.host = rest;
  port.port = fallback;
  // The "tcp:" or "udp:" is already gone here, so the last colon is taken as the start of the
  // port: "printer:9101" gives host "printer" and port 9101, and plain "printer" keeps the
  // fallback.
  const size_t colon = rest.rfind(':');
  if (colon != std::string::npos) {
    port.host = rest.substr(0, colon);
    uint64_t number = 0;
    if (!ParseNumber(rest.substr(colon + 1), 1, 65535, number)) {
      error = "--port: '" + rest.substr(colon + 1) + "' is not a " + kind + " port from 1 to 65535";
      return false;
    }
    port.port = static_cast<int32_t>(number);
  }
  // Tested after the split, so that "tcp:" and "tcp::9100" are both caught.
  if (port.host.empty()) {
    error = "--port: " + kind + ": needs a host, as in " + kind + ":192.168.1.50";
    return false;
  }
  return true;
}

}  // namespace

const char kPortFormsHelp[] =
    "  serial:DEVICE    a serial line: an absolute path (a device or a link to one) or a name\n"
    "                   under /dev such as ttyUSB0; --baud sets the rate (default 9600)\n"
    "  /PATH            the same as serial:/PATH\n"
    "  usb:NAME         a USB printer: its device path (/dev/usb/lp0), VID:0x0483,PID:0x5720\n"
    "                   (optionally ,MI:01) or product\\serial\n"
    "  tcp:HOST[:PORT]  a network printer's raw print port; PORT defaults to 9100\n"
    "  udp:HOST[:PORT]  a network printer over UDP; PORT defaults to 5100 (print only)\n"
    "  file:PATH        append the printer's bytes to the file PATH (print only); what\n"
    "                   'zorvane preview' reads\n"
    "  -                write the printer's bytes to standard output (print only)\n";

bool ParsePortName(const std::string& text, PortName& port, std::string& error) {
  port = PortName{};
  port.text = text;
  const std::string forms =
      "; PORT is serial:DEVICE, /PATH, usb:NAME, tcp:HOST[:PORT], udp:HOST[:PORT], file:PATH "
      "or -";
  if (text == "-") {
    port.kind = PortKind::kStdout;
    return true;
  }
  // Comes before the search for a colon, so that an absolute path with a colon in it stays whole.
  if (StartsWith(text, "/")) {
    port.kind = PortKind::kSerial;
    port.path = text;
    return true;
  }
  // Only the first colon ends the kind, so "usb:VID:0x0483,PID:0x5720" keeps its other colons in
  // the name. Without a colon the kind is empty, matches no branch and falls through to the error
  // at the end.
  const size_t colon = text.find(':');
  const std::string kind = colon == std::string::npos ? std::string() : text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  if (kind == "serial" || kind == "usb" || kind == "file") {
    if (rest.empty()) {
      error = "--port: " + kind + ": needs a name after the colon" + forms;
      return false;
    }
    port.kind = kind == "serial" ? PortKind::kSerial
                : kind == "usb"  ? PortKind::kUsb
                                 : PortKind::kFile;
    port.path = rest;
    return true;
  }
  if (kind == "tcp") {
    port.kind = PortKind::kTcp;
    return ParseHostAndPort(kind, rest, kDefaultTcpPort, port, error);
  }
  if (kind == "udp") {
    port.kind = PortKind::kUdp;
    return ParseHostAndPort(kind, rest, kDefaultUdpPort, port, error);
  }
  error = "--port: '" + text + "' is not a port name" + forms;
  return false;
}

RB_HANDLE OpenPort(const PortName& port, uint32_t baud, bool statusReports, OpenFailure& failure) {
  failure = OpenFailure{};
  const int32_t mode = statusReports ? 1 : 0;
  RB_HANDLE handle = nullptr;
  switch (port.kind) {
    case PortKind::kSerial:
      // The rate matters for this kind alone, and `mode` reaches only the serial, USB and TCP
      // calls.
      handle = RB_Port_OpenCom(port.path.c_str(), static_cast<int32_t>(baud), 8, RB_COM_PARITY_NONE,
                               RB_COM_STOPBITS_ONE, RB_COM_FLOW_NONE, mode);
      break;
    case PortKind::kUsb:
      handle = RB_Port_OpenUsb(port.path.c_str(), mode);
      break;
    case PortKind::kTcp:
      handle = RB_Port_OpenTcp(nullptr, port.host.c_str(), port.port, 0, mode);
      break;
    case PortKind::kUdp:
      handle = RB_Proto_OpenUdp(nullptr, 0, port.host.c_str(), port.port);
      break;
    case PortKind::kFile:
      handle = RB_Port_OpenFile(port.path.c_str());
      break;
    case PortKind::kStdout:
      // No library call was made for this kind, so the failure is filled by hand; the library's
      // last error would belong to something earlier.
      failure.cause = "standard output is not a printer connection";
      failure.code = RB_ERROR_NOT_SUPPORTED;
      return nullptr;
  }
  if (handle == nullptr) {
    failure.cause = RB_Library_GetLastErrorText();
    failure.code = RB_Library_GetLastErrorCode();
    failure.osError = RB_Library_GetLastOsError();
  }
  return handle;
}

}  // namespace zvtool
