// The host's end of the simulator's network ports for tests: a UDP socket and a TCP
// connection with reads bounded by a deadline. Sockets can be made inside a network namespace
// (the socket stays there whatever thread uses it later).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test::net {

inline sockaddr_in Address(const std::string& ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
  return a;
}

// "ADDR:PORT" -> port.
inline uint16_t PortOf(const std::string& addressAndPort) {
  const size_t colon = addressAndPort.rfind(':');
  return colon == std::string::npos
             ? 0
             : static_cast<uint16_t>(std::stoi(addressAndPort.substr(colon + 1)));
}

// Runs `make` with the calling thread inside network namespace `netns` (empty: where it is).
template <typename Make>
int InNamespace(const std::string& netns, Make make) {
  if (netns.empty()) return make();
  const int self = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int target = open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
  int fd = -1;
  if (self >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0) {
    fd = make();
    setns(self, CLONE_NEWNET);
  }
  if (self >= 0) close(self);
  if (target >= 0) close(target);
  return fd;
}

// Waits for `fd` to become readable until `deadline`.
inline bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 0))) > 0;
}

class Udp {
 public:
  // Bound to ip:port (port 0: any) inside `netns`.
  explicit Udp(const std::string& ip = "127.0.0.1", uint16_t port = 0,
               const std::string& netns = {}, bool broadcast = false) {
    fd_ = InNamespace(netns, [&] {
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      const int on = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
      const sockaddr_in local = Address(ip, port);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
      }
      return fd;
    });
  }
  ~Udp() {
    if (fd_ >= 0) close(fd_);
  }
  Udp(const Udp&) = delete;
  Udp& operator=(const Udp&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool SendTo(const std::vector<uint8_t>& bytes, const std::string& ip, uint16_t port) {
    const sockaddr_in to = Address(ip, port);
    return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(bytes.size());
  }
  // The next datagram within `timeoutMs`; false when none came. `from` gets "ADDR:PORT".
  bool Receive(std::vector<uint8_t>& datagram, int timeoutMs, std::string* from = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!WaitReadable(fd_, deadline)) return false;
    datagram.resize(65536);
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    const ssize_t n = recvfrom(fd_, datagram.data(), datagram.size(), 0,
                               reinterpret_cast<sockaddr*>(&sender), &size);
    if (n < 0) return false;
    datagram.resize(static_cast<size_t>(n));
    if (from != nullptr) {
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
      *from = std::string(text) + ":" + std::to_string(ntohs(sender.sin_port));
    }
    return true;
  }
  // Every datagram arriving within `windowMs`.
  std::vector<std::vector<uint8_t>> ReceiveAll(int windowMs) {
    std::vector<std::vector<uint8_t>> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowMs);
    std::vector<uint8_t> datagram;
    while (WaitReadable(fd_, deadline) && Receive(datagram, 0)) {
      all.push_back(datagram);
    }
    return all;
  }

 private:
  int fd_ = -1;
};

class Tcp {
 public:
  Tcp(const std::string& ip, uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Address(ip, port);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Tcp() { Close(); }
  Tcp(const Tcp&) = delete;
  Tcp& operator=(const Tcp&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Graceful close as a host does it: stop sending, take what the printer still sends until it
  // closes its side (within `timeoutMs`), then close. True when the printer closed.
  bool FinishAndClose(int timeoutMs) {
    shutdown(fd_, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool closed = false;
    while (!closed && WaitReadable(fd_, deadline)) {
      uint8_t buffer[4096];
      closed = recv(fd_, buffer, sizeof buffer, 0) <= 0;
    }
    Close();
    return closed;
  }
  // Reads until `count` bytes came or `timeoutMs` passed.
  std::vector<uint8_t> Read(size_t count, int timeoutMs) {
    std::vector<uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count && WaitReadable(fd_, deadline)) {
      uint8_t buffer[4096];
      const ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

 private:
  int fd_ = -1;
};

}  // namespace zorvane::test::net
