/*
 * Asks the library for its serial, parallel and USB port names, in that order, and turns each into
 * a device URI with a description for people.
 */
#include "DeviceList.h"

#include <zorvane/zorvane.h>

#include <cstdint>
#include <cstring>

#include "DeviceUri.h"

namespace zorvane::cups {
namespace {

// Calls lister first for the size, then to fill the buffer. Names are NUL-terminated one after
// another, and an empty name ends the list; the zeroed extra byte supplies that end.
std::vector<std::string> NameList(int32_t (*lister)(char*, int32_t, int32_t*)) {
  int32_t needed = 0;
  lister(nullptr, 0, &needed);
  std::vector<std::string> names;
  if (needed <= 0) return names;
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, '\0');
  lister(buffer.data(), needed + 1, &needed);
  for (const char* at = buffer.data(); *at != '\0'; at += std::strlen(at) + 1)
    names.emplace_back(at);
  return names;
}

}  // namespace

std::vector<FoundDevice> FindDevices() {
  std::vector<FoundDevice> found;
  for (const std::string& name : NameList(RB_Port_EnumCom)) {
    found.push_back({"serial", "zorvane://serial" + PercentEncode(name) + "?baud=9600",
                     "Zorvane printer on " + name});
  }
  for (const std::string& name : NameList(RB_Port_EnumLpt)) {
    found.push_back(
        {"direct", "zorvane://parallel" + PercentEncode(name), "Zorvane printer on " + name});
  }
  for (const std::string& name : NameList(RB_Port_EnumUsb)) {
    if (name.rfind("VID:", 0) != 0) continue;  // each printer once, by its identifiers
    found.push_back(
        {"direct", "zorvane://usb/" + PercentEncode(name), "Zorvane USB printer " + name});
  }
  return found;
}

}  // namespace zorvane::cups
