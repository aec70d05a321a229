/*
 * Lists port names by visiting the present devices of the Ports class and cutting the name out of
 * each friendly name. Both listings share one function and differ in the marker alone, so a device
 * without that marker is passed over.
 */
#include "io/win/PortEnumerators_win.h"

#include <string>

#include "io/enum/NameList.h"
#include "io/win/DeviceSetup_win.h"
#include "io/win/PortFriendlyName.h"

namespace zorvane {
namespace {

// Friendly names are read into 260 units, at most 259 of them text.
constexpr size_t kFriendlyNameUnits = 260;

int32_t EnumeratePorts(const char* marker, char* nameList, int32_t listSize, int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  ForEachPresentDevice(kPortsDeviceClass, [&](HDEVINFO set, SP_DEVINFO_DATA& device) {
    std::string friendlyName;
    // This return ends the callback for one device; names already added stay in the list.
    if (!DeviceTextProperty(set, device, SPDRP_FRIENDLYNAME, kFriendlyNameUnits, friendlyName)) {
      return;
    }
    std::string port;
    if (PortNameFromFriendlyName(friendlyName, marker, port)) writer.Add(port);
  });
  return writer.Finish(neededSize);
}

}  // namespace

int32_t KTComEnumerator_win::Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) {
  return EnumeratePorts(kComMarker, nameList, listSize, neededSize);
}

int32_t KTLptEnumerator_win::Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) {
  return EnumeratePorts(kLptMarker, nameList, listSize, neededSize);
}

}  // namespace zorvane
