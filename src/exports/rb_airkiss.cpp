// AirKiss Wi-Fi provisioning exports.
#include "exports/ExportGuard.h"
#include "netcfg/KTAirKissContext.h"
#include "zorvane/zorvane.h"

using namespace zorvane;

extern "C" {

int RB_Airkiss_ConfigWireless(const char* ssid, const char* password, uint32_t timeout_ms) {
  return Guarded(0, [&] {
    return Outcome(KTAirKissContext::Instance().Configure(ssid, password, timeout_ms),
                   "no printer confirmed the Wi-Fi configuration in time");
  });
}

void RB_Airkiss_CancelConfig(void) {
  KTAirKissContext::Instance().Cancel();
}

}  // extern "C"
