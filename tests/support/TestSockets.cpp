/*
 * Gives tests IPv4 sockets to play a network device with. The free functions at the end create
 * descriptors and hand them to a TestSocket, which alone owns its descriptor and closes it when
 * destroyed or assigned over. A socket that could not be bound, listened on or accepted comes back
 * invalid, with the descriptor -1. The receive methods wait in poll first, so the blocking
 * descriptors keep to the caller's time-out.
 */
#include "support/TestSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zorvane::test {
namespace {

sockaddr_in Address(const std::string& address, uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &result.sin_addr);
  return result;
}

// The steady clock keeps a deadline in place when the system time is changed.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TestSocket::~TestSocket() {
  Close();
}

TestSocket& TestSocket::operator=(TestSocket&& other) noexcept {
  // Without this check a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void TestSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint16_t TestSocket::Port() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

bool TestSocket::WaitReadable(int timeoutMs) const {
  pollfd fds{fd_, POLLIN, 0};
  int result;
  do {
    result = ::poll(&fds, 1, timeoutMs);
  } while (result < 0 && errno == EINTR);
  // A hang-up or socket error also makes poll return above 0, so the receive that follows gets to
  // see it.
  return result > 0;
}

bool TestSocket::SendAll(const std::vector<uint8_t>& data) const {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the test process. The kernel may take only part of the data, so the loop goes on
    // from `sent`.
    const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::vector<uint8_t> TestSocket::ReceiveSome(int timeoutMs, bool* closed) const {
  std::vector<uint8_t> data;
  if (closed != nullptr) *closed = false;
  if (!WaitReadable(timeoutMs)) return data;
  uint8_t buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  // A receive error is reported as closed too. A time-out returned earlier with `*closed` false,
  // which is how a caller tells the two empty results apart.
  if (n <= 0) {
    if (closed != nullptr) *closed = true;
    return data;
  }
  data.assign(buffer, buffer + n);
  return data;
}

std::vector<uint8_t> TestSocket::ReceiveUntilClosed(int timeoutMs, bool* closed) const {
  std::vector<uint8_t> all;
  *closed = false;
  const int64_t deadline = NowMs() + timeoutMs;
  while (!*closed) {
    // Each round gets only the time that remains: with 500 ms in all and 200 ms gone, the next
    // wait is at most 300 ms. What arrived before the deadline is still returned.
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    const std::vector<uint8_t> some = ReceiveSome(static_cast<int>(left), closed);
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

bool TestSocket::SendTo(const std::vector<uint8_t>& data, const std::string& address,
                        uint16_t port) const {
  const sockaddr_in target = Address(address, port);
  return ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                  sizeof target) == static_cast<ssize_t>(data.size());
}

bool TestSocket::ReceiveFrom(std::vector<uint8_t>& data, std::string* address, uint16_t* port,
                             int timeoutMs) const {
  if (!WaitReadable(timeoutMs)) return false;
  std::vector<uint8_t> buffer(65536);
  sockaddr_in sender{};
  socklen_t size = sizeof sender;
  const ssize_t n =
      ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &size);
  // Zero is a valid result here, unlike in ReceiveSome: an empty datagram counts as received.
  if (n < 0) return false;
  data.assign(buffer.begin(), buffer.begin() + n);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
  if (address != nullptr) *address = text;
  if (port != nullptr) *port = ntohs(sender.sin_port);
  return true;
}

TestSocket ListenTcp(const std::string& address) {
  TestSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Port 0 lets the kernel pick a free port at bind; Port() reads it back with getsockname.
  const sockaddr_in local = Address(address, 0);
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(socket.fd(), 4) != 0) {
    return TestSocket();
  }
  return socket;
}

TestSocket AcceptTcp(const TestSocket& listener, int timeoutMs) {
  if (!listener.WaitReadable(timeoutMs)) return TestSocket();
  return TestSocket(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
}

TestSocket BindUdp(const std::string& address, uint16_t port, bool reuse) {
  TestSocket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // The option has to be set before bind, which is where the address conflict is checked.
  if (reuse) ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in local = Address(address, port);
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return TestSocket();
  }
  return socket;
}

}  // namespace zorvane::test
