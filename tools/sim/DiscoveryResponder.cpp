/*
 * Serves two UDP sockets, one per packet family, through one receive path. Each datagram goes to
 * its family's handler together with the shared identity, which a setting command can change; the
 * handler's answer returns to the sender, and an accepted setting is then announced. Start opens
 * both sockets before Watch and Handle use them.
 */
#include "DiscoveryResponder.h"

#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace zorvane::sim {

DiscoveryResponder::~DiscoveryResponder() {
  for (int fd : {familyA_, familyB_}) {
    if (fd >= 0) close(fd);
  }
}

bool DiscoveryResponder::Start(std::string& error) {
  const Ipv4 any = {0, 0, 0, 0};
  familyA_ = OpenUdpSocket(any, kFamilyAPort, true, error);
  // If the second socket fails to open, the first stays open until the destructor closes it.
  if (familyA_ < 0) return false;
  familyB_ = OpenUdpSocket(any, kFamilyBPort, true, error);
  return familyB_ >= 0;
}

void DiscoveryResponder::Watch(std::vector<pollfd>& fds, int64_t) {
  // The order here fixes the indices in Handle: family A is entry 0, family B entry 1.
  fds.push_back({familyA_, POLLIN, 0});
  fds.push_back({familyB_, POLLIN, 0});
}

Verdict DiscoveryResponder::Handle(const pollfd* fds, int64_t) {
  if (fds[0].revents & POLLIN) Receive(familyA_, true);
  if (fds[1].revents & POLLIN) Receive(familyB_, false);
  return Verdict::kGoOn;
}

int64_t DiscoveryResponder::NextEventNs() const {
  return INT64_MAX;
}

void DiscoveryResponder::Receive(int fd, bool familyA) {
  uint8_t datagram[2048];
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  const ssize_t n =
      recvfrom(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
  if (n <= 0 || fromSize != sizeof from) return;
  const size_t length = static_cast<size_t>(n);
  const NetworkRequestResult result = familyA ? HandleFamilyA(datagram, length, identity_)
                                              : HandleFamilyB(datagram, length, identity_);
  // Without an answer nothing is announced either.
  if (result.answer.empty()) return;
  if (sendto(fd, result.answer.data(), result.answer.size(), 0,
             reinterpret_cast<const sockaddr*>(&from), sizeof from) < 0) {
    log_("cannot answer " + FormatIpv4(AddressOf(from)));
  }
  // Runs even when the answer could not be sent, because the handler has already done its work by
  // then. The address and name are read from the identity, not from the result, so this must
  // follow the handler.
  Announce(result);
}

void DiscoveryResponder::Announce(const NetworkRequestResult& result) {
  switch (result.kind) {
    case NetworkRequestResult::kSetAddress: {
      char mode[8];
      std::snprintf(mode, sizeof mode, "0x%04X", identity_.addressMode);
      announce_("set-ip " + FormatIpv4(identity_.address) + " mask " + FormatIpv4(identity_.mask) +
                " gateway " + FormatIpv4(identity_.gateway) + " mode " + mode);
      return;
    }
    case NetworkRequestResult::kSetName:
      announce_("set-name " + Printable(identity_.name));
      return;
    case NetworkRequestResult::kConfirm:
      announce_("confirm");
      return;
    default:
      return;
  }
}

}  // namespace zorvane::sim
