// RB_Proto_OpenUdp: the firmware protocol over UDP; no events, no automatic close, no status
// reports.
#include "exports/ExportGuard.h"
#include "handle/PortOpeners.h"

using namespace zorvane;

extern "C" {

RB_HANDLE RB_Proto_OpenUdp(const char* local_address, int32_t local_port,
                           const char* remote_address, int32_t remote_port) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenPortHandle(
        UdpProtoPortOpener(local_address, local_port, remote_address, remote_port), 0);
  });
}

}  // extern "C"
