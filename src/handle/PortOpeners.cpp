#include "handle/PortOpeners.h"

#include <memory>
#include <string>

#include "handle/Transports.h"
#include "io/KTComIO.h"
#include "io/KTFileIO.h"
#include "io/KTLptIO.h"
#include "io/KTMemoryIO.h"
#include "io/KTTcpClientIO.h"
#include "io/KTUdpClientIO.h"
#include "io/KTWirelessIO.h"
#include "util/last_error.h"
#include "util/text.h"

namespace zorvane {
namespace {

// With these three values a peer that vanishes from an idle connection is noticed after about 12
// s: 6000 ms of silence, then 3 probes at 2000 ms each.
constexpr uint32_t kKeepAliveIdleMs = 6000;
constexpr uint32_t kKeepAliveIntervalMs = 2000;
constexpr uint32_t kKeepAliveProbes = 3;

// Takes the full int32_t so that the range is tested before the cast to uint16_t, where 65537
// would wrap to port 1.
bool ValidNetworkPort(int32_t port) {
  return port >= 1 && port <= 65535;
}

}  // namespace

PortOpener MemoryPortOpener(int32_t capacity) {
  return [capacity](KTPortHandle&) {
    if (capacity <= 0) return OpenedPort{};
    auto port = NewTransportPort<KTMemoryIO>(kPortTypeMemory);
    if (port == nullptr || !port->Open(static_cast<uint32_t>(capacity))) return OpenedPort{};
    return OpenedPort{std::move(port), kPortTypeMemory};
  };
}

PortOpener FilePortOpener(const char* path) {
  return [path](KTPortHandle& handle) {
    auto port = NewTransportPort<KTFileIO>(kPortTypeFile);
    if (port == nullptr || !port->OpenAppend(path)) return OpenedPort{};
    CopyBounded(handle.Configuration().filePath, path);
    return OpenedPort{std::move(port), kPortTypeFile};
  };
}

PortOpener SerialPortOpener(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity,
                            int32_t stopBits, int32_t flowControl) {
  return [=](KTPortHandle& handle) {
    auto port = NewTransportPort<KTComIO>(kPortTypeSerial);
    if (port == nullptr || !port->Open(name, baudrate, dataBits, parity, stopBits, flowControl)) {
      return OpenedPort{};
    }
    KTIOPortConfiguration& config = handle.Configuration();
    CopyBounded(config.serialPortName, name);
    config.baudrate = baudrate;
    config.dataBits = dataBits;
    config.parity = parity;
    config.stopBits = stopBits;
    config.flowControl = flowControl;
    return OpenedPort{std::move(port), kPortTypeSerial};
  };
}

PortOpener ParallelPortOpener(const char* name) {
  return [name](KTPortHandle& handle) {
    auto port = NewTransportPort<KTLptIO>(kPortTypeParallel);
    if (port == nullptr || !port->Open(name)) return OpenedPort{};
    CopyBounded(handle.Configuration().parallelPortName, name);
    return OpenedPort{std::move(port), kPortTypeParallel};
  };
}

PortOpener TcpPortOpener(const char* localAddress, const char* address, int32_t port,
                         uint32_t timeoutMs) {
  return [=](KTPortHandle& handle) {
    if (!ValidNetworkPort(port)) return OpenedPort{};
    auto tcp = NewTransportPort<KTTcpClientIO>(kPortTypeTcp);
    if (tcp == nullptr ||
        !tcp->Open(localAddress, address, static_cast<uint16_t>(port), timeoutMs)) {
      return OpenedPort{};
    }
    tcp->SetKeepAliveValues(1, kKeepAliveIdleMs, kKeepAliveIntervalMs, kKeepAliveProbes);
    CopyBounded(handle.Configuration().networkAddress, address);
    handle.Configuration().tcpPort = port;
    return OpenedPort{std::move(tcp), kPortTypeTcp};
  };
}

PortOpener UdpProtoPortOpener(const char* localAddress, int32_t localPort,
                              const char* remoteAddress, int32_t remotePort) {
  return [=](KTPortHandle& handle) {
    if (localPort < 0 || localPort > 65535 || !ValidNetworkPort(remotePort)) return OpenedPort{};
    auto udp = NewTransportPort<KTUdpClientIO>(kPortTypeUdp);
    if (udp == nullptr || !udp->Open(localAddress, static_cast<uint16_t>(localPort), remoteAddress,
                                     static_cast<uint16_t>(remotePort))) {
      return OpenedPort{};
    }
    CopyBounded(handle.Configuration().networkAddress, remoteAddress);
    handle.Configuration().udpPort = remotePort;
    return OpenedPort{std::move(udp), kPortTypeUdp};
  };
}

namespace {

// The wireless ports have no transport on this platform: their opens fail, and say so.
OpenedPort NoWirelessTransport(const char* kind) {
  last_error::Set(ErrorCode::kNotSupported,
                  std::string(kind) + " ports are not available on this platform");
  return OpenedPort{};
}

}  // namespace

PortOpener TransportPortOpener(PortType type, const char* name) {
  const std::string copy = name != nullptr ? name : "";
  return [type, copy](KTPortHandle&) {
    std::shared_ptr<KTIO> port = NewTransportPort<KTIO>(type);
    if (port == nullptr || !port->Open(copy.c_str())) return OpenedPort{};
    return OpenedPort{std::move(port), type};
  };
}

PortOpener BtSppPortOpener(const char* address) {
  return [address](KTPortHandle&) {
    auto port = NewTransportPort<KTBtSppBaseIO>(kPortTypeBtSpp);
    if (port == nullptr || !port->Open(address)) return NoWirelessTransport("Bluetooth");
    return OpenedPort{std::move(port), kPortTypeBtSpp};
  };
}

PortOpener BtBlePortOpener(const char* address) {
  return [address](KTPortHandle&) {
    auto port = NewTransportPort<KTBleBaseIO>(kPortTypeBtBle);
    if (port == nullptr || !port->Open(address)) return NoWirelessTransport("Bluetooth LE");
    port->SetConnectionParameters(0, 120, 180000, 3);
    return OpenedPort{std::move(port), kPortTypeBtBle};
  };
}

PortOpener BleProtoV2PortOpener(const char* address) {
  return [address](KTPortHandle&) {
    auto port = NewTransportPort<KTBleProtoV2IO>(kPortTypeBtBleProtoV2);
    if (port == nullptr || !port->Open(address)) return NoWirelessTransport("Bluetooth LE");
    return OpenedPort{std::move(port), kPortTypeBtBleProtoV2};
  };
}

PortOpener BleProtoV3PortOpener(const char* address) {
  return [address](KTPortHandle&) {
    auto port = NewTransportPort<KTBleProtoV3IO>(kPortTypeBtBleProtoV3);
    if (port == nullptr || !port->Open(address)) return NoWirelessTransport("Bluetooth LE");
    return OpenedPort{std::move(port), kPortTypeBtBleProtoV3};
  };
}

}  // namespace zorvane
