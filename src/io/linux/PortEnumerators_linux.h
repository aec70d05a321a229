// The serial and parallel ports present on this machine, read from sysfs. The list entries are
// device paths ("/dev/ttyS0", "/dev/ttyUSB0", "/dev/lp0"), which the serial and parallel opens
// take as they are. Ports are listed in natural order of their names (ttyS2 before ttyS10).
#pragma once

#include <string>

#include "io/enum/KTEnumerator.h"

namespace zorvane {

// The folder that stands for "/" when sysfs is read; empty for the real one. Tests point it
// at a fixture tree.
void SetSysfsRootForTesting(const std::string& root);

// Serial ports: every entry of /sys/class/tty that has a device behind it, except serial-core
// ports whose UART type is unknown (0): the 8250 driver registers such ports for UARTs that
// are not there.
class KTComEnumerator_linux : public KTEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

// Parallel printer ports: the lp entries of /sys/class/printer.
class KTLptEnumerator_linux : public KTEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

}  // namespace zorvane
