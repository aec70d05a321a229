#include "handle/PortOpeners.h"

#include <memory>
#include <string>

#include "io/KTFileIO.h"
#include "io/KTMemoryIO.h"
#include "io/PlatformFactory.h"
#include "util/last_error.h"
#include "util/text.h"

namespace zorvane {
namespace {

constexpr uint32_t kKeepAliveIdleMs = 6000;
constexpr uint32_t kKeepAliveIntervalMs = 2000;
constexpr uint32_t kKeepAliveProbes = 3;

bool ValidNetworkPort(int32_t port) {
  return port >= 1 && port <= 65535;
}

}  // namespace

PortOpener MemoryPortOpener(int32_t capacity) {
  return [capacity](KTPortHandle&) {
    if (capacity <= 0) return OpenedPort{};
    auto port = std::make_shared<KTMemoryIO>();
    if (!port->Open(static_cast<uint32_t>(capacity))) return OpenedPort{};
    return OpenedPort{std::move(port), kPortTypeMemory};
  };
}

PortOpener FilePortOpener(const char* path) {
  return [path](KTPortHandle& handle) {
    auto port = std::make_shared<KTFileIO>();
    if (!port->OpenAppend(path)) return OpenedPort{};
    CopyBounded(handle.Configuration().filePath, path);
    return OpenedPort{std::move(port), kPortTypeFile};
  };
}

PortOpener SerialPortOpener(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity,
                            int32_t stopBits, int32_t flowControl) {
  return [=](KTPortHandle& handle) {
    std::shared_ptr<KTComIO> port = platform::NewSerialPort();
    if (!port->Open(name, baudrate, dataBits, parity, stopBits, flowControl)) return OpenedPort{};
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
    std::shared_ptr<KTLptIO> port = platform::NewParallelPort();
    if (!port->Open(name)) return OpenedPort{};
    CopyBounded(handle.Configuration().parallelPortName, name);
    return OpenedPort{std::move(port), kPortTypeParallel};
  };
}

PortOpener TcpPortOpener(const char* localAddress, const char* address, int32_t port,
                         uint32_t timeoutMs) {
  return [=](KTPortHandle& handle) {
    if (!ValidNetworkPort(port)) return OpenedPort{};
    std::shared_ptr<KTTcpClientIO> tcp = platform::NewTcpPort();
    if (!tcp->Open(localAddress, address, static_cast<uint16_t>(port), timeoutMs)) {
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
    handle.Receiver().SetChecks(false);
    std::shared_ptr<KTUdpClientIO> udp = platform::NewUdpPort();
    if (!udp->Open(localAddress, static_cast<uint16_t>(localPort), remoteAddress,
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

PortOpener BtSppPortOpener(const char* address) {
  return [address](KTPortHandle&) {
    std::shared_ptr<KTBtSppBaseIO> port = platform::NewBtSppPort();
    if (!port->Open(address)) return NoWirelessTransport("Bluetooth");
    return OpenedPort{std::move(port), kPortTypeBtSpp};
  };
}

PortOpener BtBlePortOpener(const char* address) {
  return [address](KTPortHandle&) {
    std::shared_ptr<KTBleBaseIO> port = platform::NewBlePort();
    if (!port->Open(address)) return NoWirelessTransport("Bluetooth LE");
    port->SetConnectionParameters(0, 120, 180000, 3);
    return OpenedPort{std::move(port), kPortTypeBtBle};
  };
}

PortOpener BleProtoV2PortOpener(const char* address) {
  return [address](KTPortHandle&) {
    auto port = std::make_shared<KTBleProtoV2IO>();
    if (!port->Open(address)) return NoWirelessTransport("Bluetooth LE");
    return OpenedPort{std::move(port), kPortTypeBtBleProtoV2};
  };
}

PortOpener BleProtoV3PortOpener(const char* address) {
  return [address](KTPortHandle&) {
    auto port = std::make_shared<KTBleProtoV3IO>();
    if (!port->Open(address)) return NoWirelessTransport("Bluetooth LE");
    return OpenedPort{std::move(port), kPortTypeBtBleProtoV3};
  };
}

}  // namespace zorvane
