// The system look-ups of io/SocketAddress.h on Windows: GetAdaptersAddresses and GetAddrInfoW.
#include "io/SocketAddress.h"

// winsock2.h must come before windows.h, which iphlpapi.h includes (a block of its own, so
// that include sorting keeps it first).
#include <winsock2.h>

#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "util/wide_text.h"

namespace zorvane::socket_address {

bool ResolveHostName(const char* name, uint32_t* address) {
  // A host name is UTF-8: the wide form resolves names of any script.
  std::wstring host;
  if (!WideFromUtf8(name, host)) return false;
  ADDRINFOW hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* found = nullptr;
  if (::GetAddrInfoW(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool resolved = false;
  for (const ADDRINFOW* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
    *address = ipv4.sin_addr.s_addr;
    resolved = true;
    break;
  }
  ::FreeAddrInfoW(found);
  return resolved;
}

std::vector<InterfaceAddress> InterfaceAddresses() {
  std::vector<InterfaceAddress> result;
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // The list's size is known only by asking; it may grow between two calls, so ask again.
  std::vector<unsigned char> storage(16 * 1024);
  ULONG size = static_cast<ULONG>(storage.size());
  ULONG status = ERROR_BUFFER_OVERFLOW;
  // On overflow the call stores the size it needs in size, and the buffer grows to that before the
  // next try. The starting status merely lets the loop begin; after three overflows the result is
  // an empty list.
  for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
    status = ::GetAdaptersAddresses(AF_INET, flags, nullptr,
                                    reinterpret_cast<IP_ADAPTER_ADDRESSES*>(storage.data()), &size);
    if (status == ERROR_BUFFER_OVERFLOW) storage.resize(size);
  }
  if (status != NO_ERROR) return result;
  for (const IP_ADAPTER_ADDRESSES* adapter =
           reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(storage.data());
       adapter != nullptr; adapter = adapter->Next) {
    const bool up = adapter->OperStatus == IfOperStatusUp;
    const bool loopbackAdapter = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
         unicast != nullptr; unicast = unicast->Next) {
      const SOCKET_ADDRESS& where = unicast->Address;
      if (where.lpSockaddr == nullptr || where.lpSockaddr->sa_family != AF_INET ||
          where.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in))) {
        continue;
      }
      sockaddr_in ipv4{};
      std::memcpy(&ipv4, where.lpSockaddr, sizeof ipv4);
      InterfaceAddress item;
      item.address = ipv4.sin_addr.s_addr;
      item.up = up;
      item.loopback = loopbackAdapter || (ntohl(item.address) >> 24) == 127;
      const unsigned prefix = unicast->OnLinkPrefixLength;
      if (prefix >= 1 && prefix <= 30) {
        const uint32_t mask = htonl(0xFFFFFFFFu << (32 - prefix));
        item.broadcast = item.address | ~mask;
      }
      result.push_back(item);
    }
  }
  return result;
}

}  // namespace zorvane::socket_address
