// RB_Port_OpenTcp: a TCP connection to a network printer.
#include "exports/ExportGuard.h"
#include "handle/PortOpeners.h"

using namespace zorvane;

extern "C" {

RB_HANDLE RB_Port_OpenTcp(const char* local_address, const char* address, int32_t port,
                          uint32_t timeout, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(address, TcpPortOpener(local_address, address, port, timeout),
                           status_report_mode);
  });
}

}  // extern "C"
