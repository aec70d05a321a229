// IPv4 address helpers of the Windows socket ports and the host address list. Addresses are
// 32-bit values in network byte order, as the sockets carry them. The calls that need Windows
// Sockets expect the caller to hold a WinsockStartup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::socket_address {

// A strict dotted quad ("198.51.100.2"): four decimal parts of at most 255. False otherwise.
bool ParseDottedQuad(const char* text, uint32_t* address);

// A dotted quad, or else a host name resolved to its first IPv4 address. False when neither.
bool Resolve(const char* text, uint32_t* address);

// IPv4 unicast addresses of this machine's adapters, in the order the system lists them.
struct InterfaceAddress {
  uint32_t address = 0;
  uint32_t broadcast = 0;  // the subnet's broadcast address; 0 when the prefix is unknown
  bool up = false;
  bool loopback = false;
};
std::vector<InterfaceAddress> InterfaceAddresses();

// True for an address that reaches more than one host: the limited broadcast, the unspecified
// address, multicast, or the broadcast address of one of this machine's subnets.
bool ReachesMany(uint32_t address);

}  // namespace zorvane::socket_address
