// Opening a USB printer node (/dev/usb/lpN) for a port: read-write, non-blocking, for this
// port alone. When the node exists but cannot be had, the debug channel says why and what to
// do about it (a udev rule for a permission problem, the usual holder for a busy printer).
#pragma once

#include <string>

namespace zorvane {

// Returns the open descriptor, or -1. Only character devices are accepted (a USB printer
// node, or a terminal standing in for one in tests, which is then set to raw mode so that it
// carries bytes unchanged). `who` starts every debug line.
int OpenUsbPrinterNode(const std::string& path, const char* who);

}  // namespace zorvane
