// The printer's side of the UDP broadcast protocols: the search requests of both packet
// families and the three family A setting commands (address, name, confirm), with the answers
// a printer gives. Pure logic, no sockets.
// This mirrors the library's host-side broadcast code on purpose: the simulator is written
// separately from the byte layout, so a mistake shared by both sides cannot pass the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "NetAddress.h"

namespace zorvane::sim {

// What the printer tells about itself on the network, and what the setting commands change.
struct NetworkIdentity {
  MacAddress mac = {0x02, 0x00, 0x5A, 0x56, 0x00, 0x01};
  std::string name = "ZV-SIM58";  // at most kLongestName bytes
  Ipv4 address = {127, 0, 0, 1};
  Ipv4 mask = {255, 255, 255, 0};
  Ipv4 gateway = {0, 0, 0, 0};
  uint16_t addressMode = 0x8008;  // as the last set-address command sent it
  int confirmations = 0;
};

constexpr size_t kLongestName = 127;  // the 128-byte name field keeps a terminating zero

constexpr uint16_t kFamilyAPort = 3289;
constexpr uint16_t kFamilyBPort = 22222;

// What a datagram did to the printer.
struct NetworkRequestResult {
  enum Kind { kIgnored, kSearch, kSetAddress, kSetName, kConfirm } kind = kIgnored;
  std::vector<uint8_t> answer;  // empty: no answer
};

// A datagram received on the family A port (3289).
NetworkRequestResult HandleFamilyA(const uint8_t* datagram, size_t length,
                                   NetworkIdentity& identity);
// A datagram received on the family B port (22222).
NetworkRequestResult HandleFamilyB(const uint8_t* datagram, size_t length,
                                   const NetworkIdentity& identity);

}  // namespace zorvane::sim
