/*
 * Compares a name with what sysfs now reports for the printer at a path, trying the identifier
 * form before the string form.
 */
#include "io/linux/UsbNameMatch_linux.h"

#include "io/UsbNames.h"
#include "io/linux/UsbSysfs_linux.h"

namespace zorvane {

bool PrinterNodeMatchesName(const std::string& devicePath, const std::string& name) {
  usb_sysfs::PrinterInterface printer;
  if (!usb_sysfs::FindPrinterInterface(devicePath, printer)) return false;
  VidPidName wanted;
  if (ParseVidPidName(name, wanted)) {
    return printer.hasIds && printer.vid == wanted.vid && printer.pid == wanted.pid &&
           (wanted.mi < 0 || printer.mi == wanted.mi);
  }
  std::string product;
  std::string serial;
  if (usb_sysfs::ReadText(printer.deviceDir + "/product", product) != usb_sysfs::Text::kValid) {
    return false;
  }
  // A device without a usable serial can still match, with an empty one.
  if (usb_sysfs::ReadText(printer.deviceDir + "/serial", serial) != usb_sysfs::Text::kValid) {
    serial.clear();
  }
  if (ProductSerialName(product, serial, printer.mi) == name) return true;
  // An empty product would count as the start of any name.
  return !product.empty() && name.compare(0, product.size(), product) == 0;
}

}  // namespace zorvane
