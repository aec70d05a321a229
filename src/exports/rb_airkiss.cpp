// AirKiss Wi-Fi provisioning exports.
#include <cstring>
#include <string>

#include "exports/ExportGuard.h"
#include "netcfg/AirKissEncoding.h"
#include "netcfg/KTAirKissContext.h"
#include "zorvane/zorvane.h"

using namespace zorvane;

namespace {

// Why the AirKiss encoding cannot carry these texts; empty when it can.
std::string CredentialsProblem(const char* ssid, const char* password) {
  if (ssid == nullptr) return "AirKiss needs a network name (ssid is null)";
  // Lengths count bytes, not characters: eleven UTF-8 characters of three bytes each make 33 and
  // are refused.
  const size_t ssidLength = std::strlen(ssid);
  if (ssidLength == 0 || ssidLength > airkiss::kMaxSsidLength) {
    return "AirKiss network name must be 1 to 32 bytes (it is " + std::to_string(ssidLength) + ")";
  }
  // A null password counts as length 0 and passes, as does an empty one.
  const size_t passwordLength = password == nullptr ? 0 : std::strlen(password);
  if (passwordLength > airkiss::kMaxPasswordLength) {
    return "AirKiss password must be at most 64 bytes (it is " + std::to_string(passwordLength) +
           ")";
  }
  return {};
}

}  // namespace

extern "C" {

int RB_Airkiss_ConfigWireless(const char* ssid, const char* password, uint32_t timeout_ms) {
  return Guarded(0, [&] {
    const std::string problem = CredentialsProblem(ssid, password);
    if (!problem.empty()) return Refused(0, problem.c_str());
    return Outcome(KTAirKissContext::Instance().Configure(ssid, password, timeout_ms),
                   "no printer confirmed the Wi-Fi configuration in time", ErrorCode::kNoAnswer);
  });
}

void RB_Airkiss_CancelConfig(void) {
  last_error::Clear();
  KTAirKissContext::Instance().Cancel();
}

}  // extern "C"
