// RB_Port_OpenTcp: a TCP connection to a network printer.
#include "exports/ExportGuard.h"
#include "handle/PortOpen.h"
#include "util/text.h"

using namespace zorvane;

namespace {

// Keep-alive of an opened connection: first probe after 6 s of silence, then every 2 s, and
// 3 unanswered probes end it.
constexpr uint32_t kKeepAliveIdleMs = 6000;
constexpr uint32_t kKeepAliveIntervalMs = 2000;
constexpr uint32_t kKeepAliveProbes = 3;

}  // namespace

extern "C" {

RB_HANDLE RB_Port_OpenTcp(const char* local_address, const char* address, int32_t port,
                          uint32_t timeout, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(
        address,
        [=](KTPortHandle& handle) {
          if (port < 1 || port > 65535) return OpenedPort{};
          if (!handle.EmbeddedPorts().tcp.Open(local_address, address, static_cast<uint16_t>(port),
                                               timeout)) {
            return OpenedPort{};
          }
          handle.EmbeddedPorts().tcp.SetKeepAliveValues(1, kKeepAliveIdleMs, kKeepAliveIntervalMs,
                                                        kKeepAliveProbes);
          CopyBounded(handle.Configuration().networkAddress, address);
          handle.Configuration().tcpPort = port;
          return OpenedPort{&handle.EmbeddedPorts().tcp, kPortTypeTcp};
        },
        status_report_mode);
  });
}

}  // extern "C"
