// The UDP setting commands: a printer's new IPv4 configuration, its new name, and the
// confirmation that makes it apply them.
#include "exports/ExportGuard.h"
#include "netcfg/BroadcastPackets.h"
#include "netcfg/KTUdpSettingCommand.h"
#include "zorvane/zorvane.h"

using namespace zorvane;

namespace {

// Local port 0 is allowed because it lets the system pick a free port, while a destination needs a
// real one. The upper bound also protects the later casts to uint16_t: 65536 would wrap to 0.
bool ValidPorts(int32_t localPort, int32_t destinationPort) {
  return localPort >= 0 && localPort <= 65535 && destinationPort >= 1 && destinationPort <= 65535;
}

int RunSetting(const char* mac, broadcast::SettingRequest request, const char* localAddress,
               int32_t localPort, const char* destination, int32_t destinationPort,
               uint32_t answerWaitMs, uint32_t totalMs) {
  if (!ValidPorts(localPort, destinationPort)) return Refused(0, "a UDP port is out of range");
  const std::string macProblem = broadcast::MacTextProblem(mac);
  if (!macProblem.empty()) return Refused(0, macProblem.c_str());
  KTUdpSettingCommand command(std::move(request));
  return Outcome(command.Run(localAddress, static_cast<uint16_t>(localPort), destination,
                             static_cast<uint16_t>(destinationPort), answerWaitMs, totalMs),
                 "no printer answered the setting command in time", ErrorCode::kNoAnswer);
}

}  // namespace

extern "C" {

int RB_UDPBroadcast_ConfigIP(const char* local_address, int32_t local_port,
                             const char* destination_address, int32_t destination_port,
                             const char* mac, int32_t mode_flag, const char* address,
                             const char* mask, const char* gateway, uint32_t answer_wait_ms,
                             uint32_t total_ms) {
  return Guarded(0, [&] {
    // The request is built inside the lambda so that this work runs under Guarded too. The same
    // mac goes in twice: once for the packet and once for the check in RunSetting.
    return RunSetting(mac, broadcast::SetAddressRequest(mac, mode_flag, address, mask, gateway),
                      local_address, local_port, destination_address, destination_port,
                      answer_wait_ms, total_ms);
  });
}

int RB_UDPBroadcast_ConfigName(const char* local_address, int32_t local_port,
                               const char* destination_address, int32_t destination_port,
                               const char* mac, const char* name, uint32_t answer_wait_ms,
                               uint32_t total_ms) {
  return Guarded(0, [&] {
    return RunSetting(mac, broadcast::SetNameRequest(mac, name), local_address, local_port,
                      destination_address, destination_port, answer_wait_ms, total_ms);
  });
}

int RB_UDPBroadcast_ConfirmConfiguration(const char* local_address, int32_t local_port,
                                         const char* destination_address, int32_t destination_port,
                                         const char* mac, uint32_t answer_wait_ms,
                                         uint32_t total_ms) {
  return Guarded(0, [&] {
    // The request takes nothing but the mac: the settings themselves have to be sent beforehand
    // with the address or name export.
    return RunSetting(mac, broadcast::ConfirmRequest(mac), local_address, local_port,
                      destination_address, destination_port, answer_wait_ms, total_ms);
  });
}

}  // extern "C"
