// The printers the backend and the printer application can see without a broadcast: serial
// ports, parallel ports and USB printers (each once, by its vendor and product identifiers),
// as zorvane:// device URIs.
#pragma once

#include <string>
#include <vector>

namespace zorvane::cups {

struct FoundDevice {
  std::string deviceClass;  // CUPS' words: "serial", "direct"
  std::string uri;
  std::string info;  // for people: "Zorvane printer on /dev/ttyS0"
};

std::vector<FoundDevice> FindDevices();

}  // namespace zorvane::cups
