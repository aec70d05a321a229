/*
 * Answers firmware packets that arrive as UDP datagrams and holds each reply back until its time
 * has come. Receive hands a datagram to the sink and then to the device, and queues the replies
 * with the sender's address and a due time. Advance later sends those that are due, and
 * NextEventNs reports when the next one will be. Start has to succeed first, since the other steps
 * use the socket it opens.
 */
#include "UdpFirmwareServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace zorvane::sim {
namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr size_t kMostWaitingReplies = 4096;

}  // namespace

UdpFirmwareServer::~UdpFirmwareServer() {
  if (fd_ >= 0) close(fd_);
}

bool UdpFirmwareServer::Start(const Ipv4& address, uint16_t port, std::string& error) {
  fd_ = OpenUdpSocket(address, port, false, error);
  if (fd_ < 0) return false;
  port_ = LocalPort(fd_);
  return true;
}

Verdict UdpFirmwareServer::Advance(int64_t nowNs) {
  while (!replies_.empty() && replies_.front().dueNs <= nowNs) {
    const Reply& reply = replies_.front();
    // A datagram the socket cannot take now is lost, as UDP may lose it anyway.
    sendto(fd_, reply.bytes.data(), reply.bytes.size(), 0,
           reinterpret_cast<const sockaddr*>(&reply.to), sizeof reply.to);
    replies_.pop_front();
  }
  return Verdict::kGoOn;
}

void UdpFirmwareServer::Watch(std::vector<pollfd>& fds, int64_t) {
  fds.push_back({fd_, POLLIN, 0});
}

Verdict UdpFirmwareServer::Handle(const pollfd* fds, int64_t nowNs) {
  if (fds[0].revents & POLLIN) Receive(nowNs);
  return Verdict::kGoOn;
}

int64_t UdpFirmwareServer::NextEventNs() const {
  return replies_.empty() ? INT64_MAX : replies_.front().dueNs;
}

void UdpFirmwareServer::Receive(int64_t nowNs) {
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  const ssize_t n = recvfrom(fd_, buffer_.data(), buffer_.size(), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromSize);
  if (n <= 0 || fromSize != sizeof from) return;
  if (sink_ != nullptr) {
    // The address fills bits 16 to 47 and the port bits 0 to 15, so two ports on one host are two
    // sources. Address value 1 with port 5000 gives 65536 + 5000 = 70536.
    const uint64_t sender = uint64_t{ntohl(from.sin_addr.s_addr)} << 16 | ntohs(from.sin_port);
    sink_->Received(kUdpSourceBase + sender, buffer_.data(), static_cast<size_t>(n), nowNs);
  }
  // Each datagram stands alone: a packet cut short does not swallow the next datagram.
  packets_.Reset();
  DeviceOutput output = device_.Receive(packets_, buffer_.data(), static_cast<size_t>(n));
  const int64_t dueNs = nowNs + int64_t{faults_.DelayMs()} * kNsPerMs;
  for (std::vector<uint8_t>& reply : output.replies) {
    if (!faults_.Pass(reply)) continue;
    // The limit counts the replies to all senders together. The new reply is given up, and those
    // already waiting keep their place.
    if (replies_.size() >= kMostWaitingReplies) {
      log_("udp: too many replies waiting, one lost");
      continue;
    }
    replies_.push_back({dueNs, from, std::move(reply)});
  }
}

}  // namespace zorvane::sim
