// IPv4 addresses as the socket ports, the host address list and the broadcast commands use
// them: 32-bit values in network byte order, as the sockets carry them.
//
// The rules (what a dotted quad is, which addresses reach many hosts) are written once in
// SocketAddress.cpp; each platform folder supplies the two system look-ups at the end
// (on Windows the caller holds Windows Sockets started, see win/WinsockStartup.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::socket_address {

// A strict dotted quad ("198.51.100.2"): four decimal parts of at most 255, no leading zeros,
// nothing before or after. False otherwise.
bool ParseDottedQuad(const char* text, uint32_t* address);

// A dotted quad, or else a host name resolved to its first IPv4 address. False when neither.
bool Resolve(const char* text, uint32_t* address);

// One IPv4 address of this machine's interfaces.
struct InterfaceAddress {
  uint32_t address = 0;
  uint32_t broadcast = 0;  // the subnet's broadcast address; 0 when there is none or it is unknown
  bool up = false;
  bool loopback = false;
  std::string name;  // the interface's name ("eth0") where the system gives one; else ""
};

// True for an address that reaches more than one host: the limited broadcast, the unspecified
// address, multicast, or the broadcast address of one of `interfaces`.
bool ReachesMany(uint32_t address, const std::vector<InterfaceAddress>& interfaces);
// The same against this machine's interfaces.
bool ReachesMany(uint32_t address);

// Supplied by the platform: the IPv4 addresses of this machine's interfaces, in the order the
// system lists them.
std::vector<InterfaceAddress> InterfaceAddresses();
// Supplied by the platform: the first IPv4 address the system's resolver gives for the host
// name `name` (UTF-8). False when it gives none.
bool ResolveHostName(const char* name, uint32_t* address);

}  // namespace zorvane::socket_address
