#include "io/win/UsbNameMatch_win.h"

#include <memory>
#include <vector>

#include "io/UsbDeviceList.h"
#include "io/UsbNames.h"
#include "io/win/DeviceSetup_win.h"
#include "io/win/UsbPathRules.h"

namespace zorvane {
namespace {

// Device paths name the same interface whatever the case of their letters.
bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::_strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

bool PrinterPathMatchesName(const std::string& devicePath, const std::string& name) {
  if (devicePath.empty()) return false;
  VidPidName wanted;
  if (ParseVidPidName(name, wanted)) {
    // The first match alone is compared, so the path of a second printer with the same identifiers
    // gives false.
    const std::string chosen = FirstPathWithIds(PresentInterfacePaths(kUsbPrinterInterfaceClass),
                                                wanted.vid, wanted.pid, wanted.mi);
    return !chosen.empty() && SamePath(chosen, devicePath);
  }
  auto list = std::make_unique<KTUsbDeviceList>();
  BuildUsbDeviceList(*list);
  const UsbDeviceEntry* chosen = ChooseProductSerialEntry(list->Entries(), name);
  return chosen != nullptr && SamePath(chosen->devicePath, devicePath);
}

}  // namespace zorvane
