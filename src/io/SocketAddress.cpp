#include "io/SocketAddress.h"

namespace zorvane::socket_address {
namespace {

// Host byte order, so that the ranges below read as written.
uint32_t HostOrder(uint32_t address) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

uint32_t NetworkOrder(const uint8_t parts[4]) {
  uint32_t address = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(&address);
  for (int i = 0; i < 4; ++i)
    bytes[i] = parts[i];
  return address;
}

// The limited broadcast, the unspecified address and multicast (224.0.0.0/4).
bool ReachesAnyHost(uint32_t address) {
  const uint32_t host = HostOrder(address);
  return host == 0xFFFFFFFFu || host == 0 || (host & 0xF0000000u) == 0xE0000000u;
}

}  // namespace

bool ParseDottedQuad(const char* text, uint32_t* address) {
  if (text == nullptr || address == nullptr) return false;
  uint8_t parts[4] = {};
  const char* at = text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *at++ != '.') return false;
    if (*at < '0' || *at > '9') return false;
    // "010" could be read as octal by other programs: refused, as the system's parser does.
    if (*at == '0' && at[1] >= '0' && at[1] <= '9') return false;
    unsigned value = 0;
    int digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
      if (++digits > 3) return false;
      value = value * 10 + static_cast<unsigned>(*at - '0');
    }
    if (value > 255) return false;
    parts[part] = static_cast<uint8_t>(value);
  }
  if (*at != '\0') return false;
  *address = NetworkOrder(parts);
  return true;
}

bool Resolve(const char* text, uint32_t* address) {
  if (text == nullptr || *text == '\0' || address == nullptr) return false;
  if (ParseDottedQuad(text, address)) return true;
  return ResolveHostName(text, address);
}

bool ReachesMany(uint32_t address, const std::vector<InterfaceAddress>& interfaces) {
  if (ReachesAnyHost(address)) return true;
  for (const InterfaceAddress& item : interfaces) {
    if (item.broadcast != 0 && item.broadcast == address) return true;
  }
  return false;
}

bool ReachesMany(uint32_t address) {
  // The interfaces are asked only when the address itself does not say.
  return ReachesAnyHost(address) || ReachesMany(address, InterfaceAddresses());
}

}  // namespace zorvane::socket_address
