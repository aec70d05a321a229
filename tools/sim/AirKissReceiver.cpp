/*
 * Listens on one UDP socket and passes the length of each non-empty datagram to the decoder, never
 * reading the contents. When the decoder reports a finished network, the result is announced and
 * the random byte goes back to the sender of the datagram that completed it. Start must succeed
 * before Watch and Handle are used, since both work on its socket.
 */
#include "AirKissReceiver.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

#include "NetAddress.h"

namespace zorvane::sim {
namespace {

constexpr int kAnswers = 20;  // the sender counts this many random bytes

}  // namespace

AirKissReceiver::~AirKissReceiver() {
  if (fd_ >= 0) close(fd_);
}

bool AirKissReceiver::Start(std::string& error) {
  fd_ = OpenUdpSocket({0, 0, 0, 0}, kAirKissPort, true, error);
  return fd_ >= 0;
}

void AirKissReceiver::Watch(std::vector<pollfd>& fds, int64_t) {
  fds.push_back({fd_, POLLIN, 0});
}

int64_t AirKissReceiver::NextEventNs() const {
  return INT64_MAX;
}

Verdict AirKissReceiver::Handle(const pollfd* fds, int64_t) {
  if (!(fds[0].revents & POLLIN)) return Verdict::kGoOn;
  uint8_t datagram[2048];
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  // MSG_TRUNC: the datagram's full length, which is all that carries information.
  const ssize_t n = recvfrom(fd_, datagram, sizeof datagram, MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&from), &fromSize);
  // An empty datagram ends here too, so the decoder never sees length 0.
  if (n <= 0 || fromSize != sizeof from) return Verdict::kGoOn;
  if (!decoder_.Feed(static_cast<size_t>(n))) return Verdict::kGoOn;

  const std::string line =
      "airkiss ssid=" + Printable(decoder_.Ssid()) + " password=" + Printable(decoder_.Password());
  // A sender that repeats the same network is answered every time but announced once in a row.
  if (line != lastAnnounced_) announce_(line);
  lastAnnounced_ = line;
  const uint8_t answer = decoder_.RandomByte();
  for (int i = 0; i < kAnswers; ++i) {
    if (sendto(fd_, &answer, 1, 0, reinterpret_cast<const sockaddr*>(&from), sizeof from) < 0) {
      log_("airkiss: cannot answer " + FormatIpv4(AddressOf(from)));
      break;
    }
  }
  return Verdict::kGoOn;
}

}  // namespace zorvane::sim
