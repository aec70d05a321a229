/*
 * Turns text into IPv4 addresses, lists the addresses of this machine's interfaces and tells
 * whether an address reaches several hosts. Resolve tries ParseDottedQuad before it asks the
 * resolver, and ReachesMany reads the interface list afresh on each call that the fixed ranges do
 * not settle. Values stay in network byte order throughout, except for the host-order copy used
 * for the range tests.
 */
#include "io/linux/SocketAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

namespace zorvane::socket_address {

bool ParseDottedQuad(const char* text, uint32_t* address) {
  if (text == nullptr || address == nullptr) return false;
  in_addr parsed{};
  if (::inet_pton(AF_INET, text, &parsed) != 1) return false;
  *address = parsed.s_addr;
  return true;
}

bool Resolve(const char* text, uint32_t* address) {
  if (text == nullptr || *text == '\0' || address == nullptr) return false;
  if (ParseDottedQuad(text, address)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from repeating each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(text, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool resolved = false;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
    *address = ipv4.sin_addr.s_addr;
    resolved = true;
    break;
  }
  ::freeaddrinfo(found);
  return resolved;
}

std::vector<InterfaceAddress> InterfaceAddresses() {
  std::vector<InterfaceAddress> result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    InterfaceAddress item;
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, entry->ifa_addr, sizeof ipv4);
    item.address = ipv4.sin_addr.s_addr;
    // The flag must be tested first: on a point-to-point link the same field holds the peer's
    // address, which would pass for a broadcast address.
    if ((entry->ifa_flags & IFF_BROADCAST) != 0 && entry->ifa_broadaddr != nullptr &&
        entry->ifa_broadaddr->sa_family == AF_INET) {
      std::memcpy(&ipv4, entry->ifa_broadaddr, sizeof ipv4);
      item.broadcast = ipv4.sin_addr.s_addr;
    }
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    if (entry->ifa_name != nullptr) item.name = entry->ifa_name;
    result.push_back(item);
  }
  ::freeifaddrs(list);
  return result;
}

bool ReachesMany(uint32_t address) {
  const uint32_t host = ntohl(address);
  if (host == INADDR_BROADCAST || host == INADDR_ANY) return true;
  if ((host & 0xF0000000u) == 0xE0000000u) return true;  // 224.0.0.0/4
  for (const InterfaceAddress& item : InterfaceAddresses()) {
    if (item.broadcast != 0 && item.broadcast == address) return true;
  }
  return false;
}

}  // namespace zorvane::socket_address
