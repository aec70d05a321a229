// The openers of every transport but USB (UsbPortOpener.h): each makes the one port it needs,
// opens it with the caller's arguments and records them in the handle's configuration.
#pragma once

#include <cstdint>

#include "handle/PortOpen.h"

namespace zorvane {

PortOpener MemoryPortOpener(int32_t capacity);
PortOpener FilePortOpener(const char* path);
PortOpener SerialPortOpener(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity,
                            int32_t stopBits, int32_t flowControl);
PortOpener ParallelPortOpener(const char* name);
// Keep-alive on: first probe after 6 s of silence, then every 2 s; 3 unanswered probes end it.
PortOpener TcpPortOpener(const char* localAddress, const char* address, int32_t port,
                         uint32_t timeoutMs);
// The firmware protocol over UDP (its descriptor frames it by datagrams).
PortOpener UdpProtoPortOpener(const char* localAddress, int32_t localPort,
                              const char* remoteAddress, int32_t remotePort);
// Any transport whose ports open by a name alone (TransportDescriptor), through KTIO::Open.
PortOpener TransportPortOpener(PortType type, const char* name);
PortOpener BtSppPortOpener(const char* address);
PortOpener BtBlePortOpener(const char* address);
PortOpener BleProtoV2PortOpener(const char* address);
PortOpener BleProtoV3PortOpener(const char* address);

}  // namespace zorvane
