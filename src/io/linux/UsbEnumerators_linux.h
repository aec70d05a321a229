// The lists of present USB printer interfaces: by device path, and by vendor and product
// identifiers.
#pragma once

#include <cstdint>

#include "io/enum/KTUsbVidPidEnumerator.h"

namespace zorvane {

// Device paths ("/dev/usb/lp0") of the present printer interfaces, in node order.
int32_t EnumerateUsbPrinterPaths(char* nameList, int32_t listSize, int32_t* neededSize);

// Every entry of the USB device list (printer interfaces whose product string can be read) as
// its FormatUsbPrinterDetails line, in list order.
int32_t EnumerateUsbPrinterDetails(char* nameList, int32_t listSize, int32_t* neededSize);

// "VID:0x%04X,PID:0x%04X" names, with ",MI:%02d" for the printer function of a composite
// device, in node order. Interfaces whose identifiers cannot be read are left out.
class KTUsbVidPidEnumerator_linux : public KTUsbVidPidEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

}  // namespace zorvane
