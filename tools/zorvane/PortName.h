// The PORT argument of the zorvane commands: which printer connection to open, and opening it
// through the library.
#pragma once

#include <cstdint>
#include <string>

#include <zorvane/zorvane.h>

namespace zvtool {

enum class PortKind { kSerial, kUsb, kTcp, kUdp, kFile, kStdout };

struct PortName {
  PortKind kind = PortKind::kSerial;
  std::string text;  // as the user wrote it, for messages
  std::string path;  // serial device, USB name, file path
  std::string host;  // tcp and udp
  int32_t port = 0;  // tcp and udp
};

constexpr int32_t kDefaultTcpPort = 9100;
constexpr int32_t kDefaultUdpPort = 5100;
constexpr uint32_t kDefaultBaud = 9600;

// serial:DEVICE, /PATH, usb:NAME, tcp:HOST[:PORT], udp:HOST[:PORT], file:PATH or "-". False
// with `error` saying which forms there are.
bool ParsePortName(const std::string& text, PortName& port, std::string& error);

// The forms, one a line, for the help texts.
extern const char kPortFormsHelp[];

struct OpenFailure;

// Opens the port. `statusReports` asks for the printer's status-report mode (serial, USB and
// TCP only). Standard output is no connection: the print command writes it itself. On failure
// returns null and fills `failure` (OpenFailure.h).
RB_HANDLE OpenPort(const PortName& port, uint32_t baud, bool statusReports, OpenFailure& failure);

}  // namespace zvtool
