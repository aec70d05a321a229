#include "io/win/UsbEnumerators_win.h"

#include <memory>

#include "io/UsbDeviceList.h"
#include "io/UsbNames.h"
#include "io/enum/NameList.h"
#include "io/win/DeviceSetup_win.h"
#include "io/win/UsbPathRules.h"

namespace zorvane {

int32_t EnumerateUsbPrinterPaths(char* nameList, int32_t listSize, int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  for (const std::string& path : PresentInterfacePaths(kUsbPrinterInterfaceClass))
    writer.Add(path);
  return writer.Finish(neededSize);
}

int32_t EnumerateUsbPrinterDetails(char* nameList, int32_t listSize, int32_t* neededSize) {
  auto list = std::make_unique<KTUsbDeviceList>();  // large entries: not on the stack
  BuildUsbDeviceList(*list);
  return WriteUsbPrinterDetails(*list, nameList, listSize, neededSize);
}

int32_t KTUsbVidPidEnumerator_win::Enumerate(char* nameList, int32_t listSize,
                                             int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  for (const std::string& path : PresentInterfacePaths(kUsbPrinterInterfaceClass)) {
    UsbPathIds ids;
    // The identifiers must be read before the filter can test them; a path without an interface
    // number passes on with mi at -1.
    if (!ReadPathIds(path, ids) || !PassesFilter(ids.vid, ids.pid)) continue;
    writer.Add(FormatVidPidName(ids.vid, ids.pid, ids.mi));
  }
  return writer.Finish(neededSize);
}

}  // namespace zorvane
