// Plain sockets for the printer side of network tests: a TCP listener and a UDP socket,
// blocking with time-outs, closed when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test {

class TestSocket {
 public:
  TestSocket() = default;
  explicit TestSocket(int fd) : fd_(fd) {}
  ~TestSocket();
  TestSocket(TestSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  TestSocket& operator=(TestSocket&& other) noexcept;
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close();
  // The bound local port (host order).
  uint16_t Port() const;

  // True when the socket becomes readable within `timeoutMs`.
  bool WaitReadable(int timeoutMs) const;

  // TCP: sends everything; reads what comes (empty when the peer closed or on time-out);
  // reads until the peer closes or `timeoutMs` passes, and returns it all.
  bool SendAll(const std::vector<uint8_t>& data) const;
  std::vector<uint8_t> ReceiveSome(int timeoutMs, bool* closed = nullptr) const;
  std::vector<uint8_t> ReceiveUntilClosed(int timeoutMs, bool* closed) const;

  // UDP.
  bool SendTo(const std::vector<uint8_t>& data, const std::string& address, uint16_t port) const;
  // One datagram within `timeoutMs` (up to 65535 bytes): false when none came.
  bool ReceiveFrom(std::vector<uint8_t>& data, std::string* address, uint16_t* port,
                   int timeoutMs) const;

 private:
  int fd_ = -1;
};

// A TCP socket listening on `address`, port 0 (a free one).
TestSocket ListenTcp(const std::string& address = "127.0.0.1");
// Accepts one connection within `timeoutMs`; an invalid socket otherwise.
TestSocket AcceptTcp(const TestSocket& listener, int timeoutMs);
// A UDP socket bound to `address`:`port`, with broadcast allowed.
TestSocket BindUdp(const std::string& address, uint16_t port = 0, bool reuse = false);

}  // namespace zorvane::test
