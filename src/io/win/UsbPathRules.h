// How the device path of a USB printer interface names its device. Windows builds the path
// from the device's hardware identifiers, in lower case: "vid_" and four hexadecimal digits,
// "pid_" and four more and, for a function of a composite device, "mi_" and two decimal digits
// ("\\?\usb#vid_0483&pid_5720&mi_01#6&1c0e5a4&0&0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}").
// The ports and listings find and name printers by these parts. Nothing here needs Windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/UsbDeviceList.h"

namespace zorvane {

// The search texts of a vendor/product name: "vid_%04x" and "pid_%04x" (lower-case
// hexadecimal) and "mi_%02d".
std::string VidSearchText(int32_t vid);
std::string PidSearchText(int32_t pid);
std::string MiSearchText(int32_t mi);

// True when `path` contains the vid and pid texts and, when `mi` is 0 or more, the mi text.
// Case-sensitive substring tests.
bool PathMatchesVidPid(const std::string& path, int32_t vid, int32_t pid, int32_t mi);

// The first of `paths` that matches (PathMatchesVidPid); empty when none does. The
// vendor/product open takes this one, even when another would match too.
std::string FirstPathWithIds(const std::vector<std::string>& paths, int32_t vid, int32_t pid,
                             int32_t mi);

struct UsbPathIds {
  uint16_t vid = 0;
  uint16_t pid = 0;
  int32_t mi = -1;  // -1: the path has no interface number
};

// Reads the hexadecimal numbers after the first "vid_" and the first "pid_" and the decimal
// number after the first "mi_". False when "vid_" or "pid_" is missing, or when a number has no
// digits or is too large for its name form (over 0xFFFF, over 99): such a path cannot be named
// in the vendor/product form.
bool ReadPathIds(const std::string& path, UsbPathIds& ids);

// The decimal number after the first "mi_" of `path`; -1 when there is none.
int32_t PathInterfaceNumber(const std::string& path);

}  // namespace zorvane
