// IPv4 and MAC address texts, and the sockets the simulated printer serves on.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>

namespace zorvane::sim {

using Ipv4 = std::array<uint8_t, 4>;  // first byte first, as on the wire
using MacAddress = std::array<uint8_t, 6>;

// Four dot-separated decimal parts of 0..255.
bool ParseIpv4(const std::string& text, Ipv4& address);
std::string FormatIpv4(const Ipv4& address);
// Six hexadecimal pairs separated by ':' or '-'.
bool ParseMac(const std::string& text, MacAddress& mac);
std::string FormatMac(const MacAddress& mac);

sockaddr_in SocketAddress(const Ipv4& address, uint16_t port);
Ipv4 AddressOf(const sockaddr_in& socketAddress);

// A non-blocking socket bound to address:port; -1 (with `error` set) on failure. `reuse` lets
// several processes bind the same port and all hear broadcasts.
int OpenUdpSocket(const Ipv4& address, uint16_t port, bool reuse, std::string& error);
int OpenTcpListener(const Ipv4& address, uint16_t port, std::string& error);
// The port a socket got (for port 0).
uint16_t LocalPort(int fd);

// Text safe to print on one line: printable ASCII kept, other bytes as \xNN.
std::string Printable(const std::string& bytes);

}  // namespace zorvane::sim
