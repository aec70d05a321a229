/*
 * Sends an empty datagram and waits briefly for an error to come back on the same socket. False
 * means only that no refusal was seen: a failed lookup, a failed send and silence all end that
 * way.
 */
#include "UdpProbe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zvtool {
namespace {

// A refusal comes back within a round trip; on a local network that is well below this.
constexpr int kRefusalWaitMs = 250;

}  // namespace

bool UdpRefused(const std::string& host, int32_t port, std::string& cause) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
      found == nullptr) {
    return false;  // the library's open says why
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  bool refused = false;
  // Connecting sends nothing, but it ties the socket to the peer, so the kernel reports the peer's
  // ICMP errors on it.
  if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0 && send(fd, "", 0, 0) == 0) {
    pollfd wait = {fd, POLLIN, 0};
    if (poll(&wait, 1, kRefusalWaitMs) > 0 && (wait.revents & (POLLERR | POLLIN)) != 0) {
      char byte = 0;
      // The receive fetches the pending error into errno. If it succeeds, something answered and
      // the port is not refused.
      if (recv(fd, &byte, 1, MSG_DONTWAIT) < 0 &&
          (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH)) {
        refused = true;
        cause = std::string(errno == ECONNREFUSED   ? "ECONNREFUSED"
                            : errno == EHOSTUNREACH ? "EHOSTUNREACH"
                                                    : "ENETUNREACH") +
                " " + std::strerror(errno);
      }
    }
  }
  if (fd >= 0) close(fd);
  freeaddrinfo(found);
  return refused;
}

}  // namespace zvtool
