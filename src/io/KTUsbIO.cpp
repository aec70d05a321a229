#include "io/KTUsbIO.h"

#include "io/UsbNames.h"
#include "util/text.h"

namespace zorvane {

void KTUsbResolvedPath::SetOpenedDevicePath(const char* path) {
  CopyBounded(openedDevicePath_, path);
}

bool KTUsbBaseOnVidPidIO::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  VidPidName parsed;
  if (name == nullptr || !ParseVidPidName(name, parsed)) return false;
  return OpenVidPid(parsed.vid, parsed.pid, parsed.mi);
}

bool KTUsbBaseOnVidPidIO::OpenVidPid(int32_t /*vid*/, int32_t /*pid*/, int32_t /*mi*/) {
  ResetStateFlags();
  return false;
}

bool KTUsbProductSerialNumberIO::OpenProductSerial(const char* /*product*/, const char* /*serial*/,
                                                   int32_t /*mi*/) {
  ResetStateFlags();
  return false;
}

}  // namespace zorvane
