// The device URIs of the zorvane backend and printer application:
//   zorvane://tcp/HOST:PORT            raw TCP (port 9100 when left out)
//   zorvane://udp/HOST:PORT            raw UDP datagrams (port 5100 when left out)
//   zorvane://serial/DEVICE?baud=N     a serial line; DEVICE is the path without its leading
//                                      slash (dev/ttyUSB0); &flow=none|xonxoff|cts
//   zorvane://parallel/DEVICE          a parallel port (dev/lp0)
//   zorvane://usb/NAME                 a USB printer by any name the library takes,
//                                      percent-encoded (VID%3A0x0483%2CPID%3A0x5720)
// Every form but UDP and parallel takes `status=no` to open without status reports.
#pragma once

#include <string>

namespace zorvane::cups {

enum class Transport { kTcp, kUdp, kSerial, kParallel, kUsb };

struct DeviceUri {
  Transport transport = Transport::kTcp;
  std::string host;    // tcp, udp
  int port = 0;        // tcp, udp
  std::string device;  // serial, parallel: an absolute path; usb: the decoded name
  int baud = 9600;
  int flow = 0;              // the library's flow-control code
  bool statusReport = true;  // ask for status reports where the transport has them
};

// False with `error` set for a URI that is not one of the forms above.
bool ParseDeviceUri(const std::string& uri, DeviceUri& out, std::string& error);

// `text` with every byte outside letters, digits and -._~/ written as %XX.
std::string PercentEncode(const std::string& text);

}  // namespace zorvane::cups
