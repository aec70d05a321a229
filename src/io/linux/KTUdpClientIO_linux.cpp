#include "io/linux/KTUdpClientIO_linux.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "io/RetryDeadline.h"
#include "io/SocketAddress.h"
#include "util/debug_log.h"
#include "util/os_error.h"
#include "util/text.h"

namespace zorvane {

KTUdpClientIO_linux::~KTUdpClientIO_linux() {
  Shutdown();
}

bool KTUdpClientIO_linux::OpenSocket(const char* localAddress, uint16_t localPort,
                                     const char* destination, uint16_t destinationPort) {
  ResetStateFlags();
  ResetTimeouts();
  Endpoints endpoints;
  if (!ReadEndpoints("KTUdpClientIO_linux Open", localAddress, localPort, destination,
                     &endpoints)) {
    return false;
  }
  if (!PrepareWakeups()) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ReportOsError("socket", "", errno);
    return false;
  }
  const bool broadcasting = endpoints.reachesMany;
  if (endpoints.hasLocalAddress && broadcasting && endpoints.local != INADDR_ANY) {
    if (!BindForBroadcastAnswers(fd, endpoints.local, localPort)) {
      ::close(fd);
      return false;
    }
  } else if (endpoints.bindsLocally && !BindSocket(fd, localAddress, localPort)) {
    ::close(fd);
    return false;
  }
  // A port aimed at one host hears when nothing listens there (ICMP port unreachable); the
  // socket stays unconnected, so answers from any port of that host are still taken.
  if (!broadcasting) {
    const int on = 1;
    if (::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
      debug::Printf("KTUdpClientIO_linux Open: IP_RECVERR failed with error: %d\n", errno);
    }
  }
  Aim(endpoints, destinationPort);
  AttachDevice(fd, std::string(destination) + ":" + std::to_string(destinationPort));
  SetOpened(true);
  return true;
}

// Finds the interface that carries `local`, ties the socket to it and binds to any address. If no
// interface has the address, or the tie is refused, it falls back to a plain bind to `local`. The
// caller closes fd on failure.
bool KTUdpClientIO_linux::BindForBroadcastAnswers(int fd, uint32_t local, uint16_t localPort) {
  std::string device;
  for (const auto& item : socket_address::InterfaceAddresses()) {
    if (item.address == local) device = item.name;
  }
  if (device.empty()) return BindSocket(fd, FormatIPv4(local).c_str(), localPort);
  if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device.c_str(),
                   static_cast<socklen_t>(device.size())) != 0) {
    // Without the device, answers by broadcast are not heard; unicast ones still are.
    debug::Printf("KTUdpClientIO_linux Bind: SO_BINDTODEVICE %s failed with error: %d\n",
                  device.c_str(), errno);
    return BindSocket(fd, FormatIPv4(local).c_str(), localPort);
  }
  return BindSocket(fd, nullptr, localPort);
}

bool KTUdpClientIO_linux::Open(const char* localAddress, uint16_t localPort,
                               const char* destination, uint16_t destinationPort) {
  if (!OpenSocket(localAddress, localPort, destination, destinationPort)) return false;
  SetReuseAddress(true);
  // Without SO_BROADCAST Linux refuses a send to a broadcast address with EACCES. The option needs
  // the attached socket, so it follows OpenSocket, and its failure does not fail the open.
  SetBroadcast(true);
  return StartReaderOrRelease(kReadChunk);
}

// The caller must do its own receiving, and must call SetBroadcast before sending to a broadcast
// address.
bool KTUdpClientIO_linux::OpenWithoutReader(const char* localAddress, uint16_t localPort,
                                            const char* destination, uint16_t destinationPort) {
  return OpenSocket(localAddress, localPort, destination, destinationPort);
}

// In host order. 0 means a closed port, a failed query, or a socket that has neither been bound
// nor sent yet.
uint16_t KTUdpClientIO_linux::LocalPort() {
  DeviceUse use(*this);
  if (!use) return 0;
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(use.fd(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

bool KTUdpClientIO_linux::SetBroadcast(bool on) {
  return SetIntOption(SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

int32_t KTUdpClientIO_linux::SendTo(const uint8_t* data, int32_t length, uint32_t address,
                                    uint16_t port) {
  if (length < 0 || (data == nullptr && length > 0)) return -1;
  DeviceUse use(*this);
  if (!use) return -1;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = address;
  remote.sin_port = htons(port);
  const RetryDeadline deadline(SendTimeoutMs(), RetryDeadline::Zero::kNoLimit);
  for (;;) {
    const ssize_t n =
        ::sendto(use.fd(), data, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno == EINTR) continue;
    if (errno == ECONNREFUSED) {
      // An earlier datagram was refused; this one was not sent yet.
      if (DrainRefusals(use.fd())) ReportRefused();
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) {
      ReportOsError("sendto", DevicePath(), errno);
      return -1;
    }
    if (IsWriteCancel() || !IsOpened()) return -1;
    uint32_t left = 0;
    if (!deadline.Left(&left)) break;
    const WaitResult waited = WaitFor(use.fd(), POLLOUT, WriteWakeFd(), left);
    if (waited == WaitResult::kTimedOut) break;
    if (waited == WaitResult::kFailed) break;
    if (waited == WaitResult::kWoken) {
      if (IsWriteCancel() || !IsOpened()) return -1;
      Drain(WriteWakeFd());
    }
  }
  debug::Printf("KTUdpClientIO_linux socket_sendto: sendto failed with error: %d\n", ETIMEDOUT);
  return -1;
}

int32_t KTUdpClientIO_linux::RecvFrom(uint8_t* buffer, int32_t size, uint32_t* addressOut,
                                      uint16_t* portOut) {
  if (buffer == nullptr || size <= 0) return -1;
  DeviceUse use(*this);
  if (!use) return -1;
  const RetryDeadline deadline(ReceiveTimeoutMs(), RetryDeadline::Zero::kNoLimit);
  for (;;) {
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    // MSG_TRUNC: the result is the datagram's real length, so an oversize one is recognised.
    const ssize_t n =
        ::recvfrom(use.fd(), buffer, static_cast<size_t>(size), MSG_DONTWAIT | MSG_TRUNC,
                   reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (n >= 0) {
      const uint32_t from = sender.sin_addr.s_addr;
      if (Takes("KTUdpClientIO_linux", from, n, size)) {
        if (addressOut != nullptr) *addressOut = from;
        if (portOut != nullptr) *portOut = sender.sin_port;  // network order, as carried
        return static_cast<int32_t>(n);
      }
      continue;  // look for a datagram that counts, within the same time-out
    }
    if (errno == EINTR) continue;
    if (errno == ECONNREFUSED) {
      if (DrainRefusals(use.fd())) ReportRefused();
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      ReportOsError("recvfrom", DevicePath(), errno);
      SetError(true);
      return -1;
    }
    // Readiness without a datagram may be a queued network error: read it, or the wait would
    // end at once again and again.
    if (DrainRefusals(use.fd())) ReportRefused();
    if (IsReadCancel() || !IsOpened()) return 0;
    uint32_t left = 0;
    if (!deadline.Left(&left)) return 0;
    const WaitResult waited = WaitFor(use.fd(), POLLIN, ReadWakeFd(), left);
    if (waited == WaitResult::kTimedOut) return 0;
    if (waited == WaitResult::kFailed) {
      ReportOsError("recvfrom", DevicePath(), errno);
      SetError(true);
      return -1;
    }
    if (waited == WaitResult::kWoken) {
      if (IsReadCancel() || StopRequested() || !IsOpened()) return 0;
      Drain(ReadWakeFd());
    }
  }
}

bool KTUdpClientIO_linux::DrainRefusals(int fd) {
  bool fromDestination = false;
  for (;;) {
    sockaddr_in offender{};
    char control[512];
    uint8_t ignored[64];
    iovec part{ignored, sizeof ignored};
    msghdr message{};
    message.msg_name = &offender;
    message.msg_namelen = sizeof offender;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) break;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(c), sizeof error);
      // The datagram that was refused was sent to the address in the message's name.
      if (error.ee_errno == ECONNREFUSED && offender.sin_addr.s_addr == DestinationAddress() &&
          ntohs(offender.sin_port) == DestinationPort()) {
        fromDestination = true;
      }
    }
  }
  return fromDestination;
}

int32_t KTUdpClientIO_linux::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (!SetSendTimeout(timeoutMs)) return -1;
  return SendTo(data, length, DestinationAddress(), DestinationPort());
}

int32_t KTUdpClientIO_linux::ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  if (!SetReceiveTimeout(timeoutMs)) return -1;
  return RecvFrom(buffer, length, nullptr, nullptr);
}

// There is no peer close to wait for, so reading is cancelled at once and the socket released.
void KTUdpClientIO_linux::DoClose() {
  SetReadCancel(true);
  ReleaseDevice();
}

}  // namespace zorvane
