/*
 * Converts IPv4 and MAC addresses between text, byte arrays and socket structures, and opens
 * sockets bound to them. Both open functions go through BoundSocket, which builds its bind address
 * with SocketAddress; the TCP one then adds listen. Failures come back as -1 plus an error text,
 * and a returned descriptor is the caller's to close.
 */
#include "NetAddress.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorvane::sim {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int BoundSocket(int type, const Ipv4& address, uint16_t port, bool reuse, std::string& error) {
  const int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  const int on = 1;
  // SO_REUSEADDR has to be set before bind, since bind is the call that consults it.
  if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in local = SocketAddress(address, port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    // The text is built before close, which may overwrite errno.
    error =
        "bind " + FormatIpv4(address) + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Parts are stored as they are parsed, so after a false result the address may be partly
// overwritten.
bool ParseIpv4(const std::string& text, Ipv4& address) {
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    int value = 0;
    size_t digits = 0;
    // At most three digits are taken per part; in "1.2.3.4567" the 7 is left over and the final
    // length check fails.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    address[part] = static_cast<uint8_t>(value);
  }
  return at == text.size();
}

std::string FormatIpv4(const Ipv4& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
         std::to_string(address[2]) + "." + std::to_string(address[3]);
}

bool ParseMac(const std::string& text, MacAddress& mac) {
  // 17 characters are six pairs plus five separators, so pair i starts at i * 3 and the indexes
  // below stay in range.
  if (text.size() != 17) return false;
  for (size_t i = 0; i < 6; ++i) {
    const int high = HexDigit(text[i * 3]);
    const int low = HexDigit(text[i * 3 + 1]);
    if (high < 0 || low < 0) return false;
    if (i < 5 && text[i * 3 + 2] != ':' && text[i * 3 + 2] != '-') return false;
    mac[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

std::string FormatMac(const MacAddress& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

sockaddr_in SocketAddress(const Ipv4& address, uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(port);
  // The array already holds network byte order, so it is copied without htonl; only the port needs
  // swapping.
  std::memcpy(&socketAddress.sin_addr.s_addr, address.data(), 4);
  return socketAddress;
}

Ipv4 AddressOf(const sockaddr_in& socketAddress) {
  Ipv4 address;
  std::memcpy(address.data(), &socketAddress.sin_addr.s_addr, 4);
  return address;
}

int OpenUdpSocket(const Ipv4& address, uint16_t port, bool reuse, std::string& error) {
  return BoundSocket(SOCK_DGRAM, address, port, reuse, error);
}

int OpenTcpListener(const Ipv4& address, uint16_t port, std::string& error) {
  const int fd = BoundSocket(SOCK_STREAM, address, port, true, error);
  if (fd >= 0 && listen(fd, 8) != 0) {
    error = std::string("listen: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

uint16_t LocalPort(int fd) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

std::string Printable(const std::string& bytes) {
  std::string text;
  // The unsigned type keeps byte 0xFF from being sign-extended and printed as more than two
  // digits. Backslash is escaped too, so a literal \x41 in the input cannot be mistaken for an
  // escape.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

}  // namespace zorvane::sim
