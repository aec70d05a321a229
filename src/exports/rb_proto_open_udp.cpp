// RB_Proto_OpenUdp: the firmware protocol over UDP. Every datagram is one packet, so the
// packet parser's checks are off; no events, no automatic close, no status reports.
#include "exports/ExportGuard.h"
#include "handle/PortOpen.h"
#include "util/text.h"

using namespace zorvane;

extern "C" {

RB_HANDLE RB_Proto_OpenUdp(const char* local_address, int32_t local_port,
                           const char* remote_address, int32_t remote_port) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenPortHandle(
        [=](KTPortHandle& handle) {
          if (local_port < 0 || local_port > 65535 || remote_port < 1 || remote_port > 65535) {
            return OpenedPort{};
          }
          handle.Receiver().SetChecks(false);  // before the reader can deliver anything
          if (!handle.EmbeddedPorts().udp.Open(local_address, static_cast<uint16_t>(local_port),
                                               remote_address,
                                               static_cast<uint16_t>(remote_port))) {
            return OpenedPort{};
          }
          CopyBounded(handle.Configuration().networkAddress, remote_address);
          handle.Configuration().udpPort = remote_port;
          return OpenedPort{&handle.EmbeddedPorts().udp, kPortTypeUdp};
        },
        0);
  });
}

}  // extern "C"
