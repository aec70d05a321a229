// RB_Settings_Hardware_SetPrintSpeed: the hardware settings packet with only the print speed
// present, written through the handle's KTIOSettingPackage (fixed 10-second time-out, not the
// handle's write time-out).
#include "exports/ExportGuard.h"
#include "printer/KTHardwareSettings.h"

using namespace zorvane;

extern "C" {

int RB_Settings_Hardware_SetPrintSpeed(RB_HANDLE handle, int32_t speed) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    KTHardwareSettings settings;
    settings.flags[KTHardwareSettings::kPrintSpeedFlag] = 1;
    settings.values[KTHardwareSettings::kPrintSpeedValue] = speed;
    return Outcome(h.SettingPackage().SendCommand(settings.BuildPacket()),
                   "the printer port did not take the whole settings packet",
                   ErrorCode::kWriteFailed);
  });
}

}  // extern "C"
