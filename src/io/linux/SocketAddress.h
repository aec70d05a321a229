// IPv4 address helpers shared by the socket ports, the host address list and the broadcast
// commands. Addresses are 32-bit values in network byte order, as the sockets carry them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::socket_address {

// A strict dotted quad ("198.51.100.2"): four decimal parts of at most 255. False otherwise.
bool ParseDottedQuad(const char* text, uint32_t* address);

// A dotted quad, or else a host name resolved to its first IPv4 address. False when neither.
bool Resolve(const char* text, uint32_t* address);

// IPv4 addresses of this machine's interfaces.
struct InterfaceAddress {
  uint32_t address = 0;
  uint32_t broadcast = 0;  // 0 when the interface has none
  bool up = false;
  bool loopback = false;
  std::string name;  // the interface's name ("eth0")
};
std::vector<InterfaceAddress> InterfaceAddresses();

// True for an address that reaches more than one host: the limited broadcast, the unspecified
// address, multicast, or the broadcast address of one of this machine's interfaces.
bool ReachesMany(uint32_t address);

}  // namespace zorvane::socket_address
