// The RB_Port_* exports of USB printers: opening one and listing the present ones.
#include <cstring>
#include <limits>

#include "exports/ExportGuard.h"
#include "handle/UsbPortOpener.h"
#include "io/PlatformFactory.h"

using namespace zorvane;

extern "C" {

// Opens a USB printer by name and lists the present ones from two sources, the vendor and product
// id enumerator and the device paths, packed into one caller buffer.
RB_HANDLE RB_Port_OpenUsb(const char* name, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(
      nullptr, [&] { return OpenAndAnnounce(name, UsbPortOpener(name), status_report_mode); });
}

int32_t RB_Port_EnumUsb(char* name_list, int32_t list_size, int32_t* needed_size) {
  return Guarded<int32_t>(0, [&] {
    // A null buffer or a size of 0 or less becomes null and 0 for both enumerators, so neither
    // sees a half-valid pair.
    const bool buffer = name_list != nullptr && list_size > 0;
    int32_t vidPidNeeded = 0;
    const int32_t vidPidCount = platform::NewUsbVidPidEnumerator()->Enumerate(
        buffer ? name_list : nullptr, buffer ? list_size : 0, &vidPidNeeded);
    // The device paths follow the names just written.
    int32_t used = 0;
    // Each name ends in a NUL, so stepping by strlen plus 1 finds where the paths start: "ab" and
    // "cde" take 3 + 4 = 7 bytes. The count must cover only names written to the buffer, since
    // each one is read here.
    for (int32_t i = 0; i < vidPidCount; ++i)
      used += static_cast<int32_t>(std::strlen(name_list + used)) + 1;
    int32_t pathNeeded = 0;
    const int32_t pathCount = platform::EnumerateUsbPrinterPaths(
        buffer ? name_list + used : nullptr, buffer ? list_size - used : 0, &pathNeeded);
    if (needed_size != nullptr) {
      // The sum is taken in 64 bits and capped, so two large sizes report 2147483647 instead of
      // wrapping to a negative number.
      const int64_t needed = static_cast<int64_t>(vidPidNeeded) + pathNeeded;
      *needed_size = static_cast<int32_t>(needed > std::numeric_limits<int32_t>::max()
                                              ? std::numeric_limits<int32_t>::max()
                                              : needed);
    }
    return vidPidCount + pathCount;
  });
}

int32_t RB_Port_EnumUsbPrinters(char* list, int32_t list_size, int32_t* needed_size) {
  return Guarded<int32_t>(0, [&] {
    const bool buffer = list != nullptr && list_size > 0;
    return platform::EnumerateUsbPrinterDetails(buffer ? list : nullptr, buffer ? list_size : 0,
                                                needed_size);
  });
}

}  // extern "C"
