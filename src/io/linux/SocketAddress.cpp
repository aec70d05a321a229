// The system look-ups of io/SocketAddress.h on Linux: getifaddrs and getaddrinfo.
#include "io/SocketAddress.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace zorvane::socket_address {

// Leaves `address` untouched when it returns false. The socket type in the hints keeps the
// resolver from repeating each address once per type.
bool ResolveHostName(const char* name, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool resolved = false;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    sockaddr_in ipv4{};
    // Copied into a real sockaddr_in rather than read through a cast pointer, which avoids
    // alignment and aliasing trouble.
    std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
    *address = ipv4.sin_addr.s_addr;
    resolved = true;
    break;
  }
  ::freeaddrinfo(found);
  return resolved;
}

// Gives one item per IPv4 address, so an interface with two addresses appears twice and one
// without IPv4 is absent. A failed getifaddrs looks the same to the caller as a machine with no
// addresses: an empty list.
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
    // The flag must be tested first: on Linux ifa_broadaddr shares its storage with the peer
    // address of a point-to-point link, which would otherwise be taken for a broadcast address.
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

}  // namespace zorvane::socket_address
