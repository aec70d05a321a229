// Opening a USB printer for the firmware protocol: the USB open of the receipt exports, without
// open events, automatic close or status reports.
#include "exports/ExportGuard.h"
#include "handle/UsbPortOpener.h"

using namespace zorvane;

extern "C" {

RB_HANDLE RB_Proto_OpenUsb(const char* name) {
  return Guarded<RB_HANDLE>(nullptr, [&] { return OpenPortHandle(UsbPortOpener(name), 0); });
}

}  // extern "C"
