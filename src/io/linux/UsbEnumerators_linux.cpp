/*
 * Writes the USB printer interfaces present at the moment of the call into the caller's name list,
 * as node paths, detail lines or vendor and product names. Paths and identifier names come
 * straight from a fresh sysfs scan, while the detail lines go through a temporary KTUsbDeviceList.
 */
#include "io/linux/UsbEnumerators_linux.h"

#include <memory>

#include "io/UsbDeviceList.h"
#include "io/UsbNames.h"
#include "io/enum/NameList.h"
#include "io/linux/UsbSysfs_linux.h"

namespace zorvane {

int32_t EnumerateUsbPrinterPaths(char* nameList, int32_t listSize, int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  for (const usb_sysfs::PrinterInterface& printer : usb_sysfs::ListPrinterInterfaces())
    writer.Add(printer.nodePath);
  return writer.Finish(neededSize);
}

int32_t EnumerateUsbPrinterDetails(char* nameList, int32_t listSize, int32_t* neededSize) {
  auto list = std::make_unique<KTUsbDeviceList>();  // large entries: not on the stack
  BuildUsbDeviceList(*list);
  return WriteUsbPrinterDetails(*list, nameList, listSize, neededSize);
}

int32_t KTUsbVidPidEnumerator_linux::Enumerate(char* nameList, int32_t listSize,
                                               int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  for (const usb_sysfs::PrinterInterface& printer : usb_sysfs::ListPrinterInterfaces()) {
    // hasIds is tested first because vid and pid are filled in only when both could be read.
    if (!printer.hasIds || !PassesFilter(printer.vid, printer.pid)) continue;
    writer.Add(FormatVidPidName(printer.vid, printer.pid, printer.mi));
  }
  return writer.Finish(neededSize);
}

}  // namespace zorvane
