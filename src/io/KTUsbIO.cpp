/*
 * Stores a resolved device path in a fixed-size member through a bounded copy, and fails both
 * identifier-based opens after resetting the state flags, leaving that stored path unchanged.
 */
#include "io/KTUsbIO.h"

#include "util/text.h"

namespace zorvane {

void KTUsbResolvedPath::SetOpenedDevicePath(const char* path) {
  CopyBounded(openedDevicePath_, path);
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
