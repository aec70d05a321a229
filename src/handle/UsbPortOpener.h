// Opening the handle's USB port, shared by the receipt and the firmware-protocol opens.
#pragma once

#include "handle/PortOpen.h"

namespace zorvane {

// The name is tried as a device path (or the path zorvane.ini remembers for it, while that
// path still leads to the same printer), then as a vendor/product name, then as a
// product/serial name; a path that one of the latter two resolved is remembered. Every write
// to the opened port is padded with zero bytes to a multiple of 64 bytes.
PortOpener UsbPortOpener(const char* name);

}  // namespace zorvane
