#include "io/win/KTUdpClientIO_win.h"

#include <mswsock.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <string>

#include "io/RetryDeadline.h"
#include "io/win/WinError.h"
#include "util/debug_log.h"
#include "util/os_error.h"
#include "util/text.h"

namespace zorvane {

// Done here and not left to a base destructor: by then sendersMutex_ and ownAddresses_ would be
// gone and virtual calls would no longer reach this class.
KTUdpClientIO_win::~KTUdpClientIO_win() {
  Shutdown();
}

bool KTUdpClientIO_win::OpenSocket(const char* localAddress, uint16_t localPort,
                                   const char* destination, uint16_t destinationPort) {
  ResetStateFlags();
  ResetTimeouts();
  Endpoints endpoints;
  if (!ReadEndpoints("KTUdpClientIO_win Open", localAddress, localPort, destination, &endpoints)) {
    return false;
  }
  if (!PrepareWakeups()) return false;
  const SOCKET s = NewSocket(SOCK_DGRAM);
  if (s == INVALID_SOCKET) return false;
  // Windows reports an ICMP "port unreachable" for an earlier datagram as a failure of the next
  // receive. A port aimed at one host keeps the report: it says that nothing listens there
  // (RecvFrom passes it on, it is no failure of the port). For a broadcast it is off.
  BOOL reportResets = endpoints.reachesMany ? FALSE : TRUE;
  DWORD returned = 0;
  if (::WSAIoctl(s, SIO_UDP_CONNRESET, &reportResets, sizeof reportResets, nullptr, 0, &returned,
                 nullptr, nullptr) != 0) {
    // Where the switch is missing, RecvFrom passes over such reports itself.
    debug::Printf("KTUdpClientIO_win Open: SIO_UDP_CONNRESET failed with error: %d\n",
                  ::WSAGetLastError());
  }
  if (endpoints.bindsLocally && !BindSocket(s, localAddress, localPort)) {
    ::closesocket(s);
    return false;
  }
  Aim(endpoints, destinationPort);
  AttachSocket(s, std::string(destination) + ":" + std::to_string(destinationPort));
  SetOpened(true);
  return true;
}

bool KTUdpClientIO_win::Open(const char* localAddress, uint16_t localPort, const char* destination,
                             uint16_t destinationPort) {
  if (!OpenSocket(localAddress, localPort, destination, destinationPort)) return false;
  // These options act on the attached socket, so they follow OpenSocket; the reader starts last.
  // OpenWithoutReader sets neither option.
  SetReuseAddress(true);
  SetBroadcast(true);
  return StartReaderOrRelease(kReadChunk);
}

bool KTUdpClientIO_win::OpenWithoutReader(const char* localAddress, uint16_t localPort,
                                          const char* destination, uint16_t destinationPort) {
  return OpenSocket(localAddress, localPort, destination, destinationPort);
}

uint16_t KTUdpClientIO_win::LocalPort() {
  SocketUse use(*this);
  if (!use) return 0;
  sockaddr_in local{};
  int size = sizeof local;
  // This also fails, giving 0, for a socket that is not bound yet: one opened without a local
  // address and port gets its port with the first send.
  if (::getsockname(use.socket(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

bool KTUdpClientIO_win::SetBroadcast(bool on) {
  return SetIntOption(SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

int32_t KTUdpClientIO_win::SendTo(const uint8_t* data, int32_t length, uint32_t address,
                                  uint16_t port) {
  if (length < 0 || (data == nullptr && length > 0)) return -1;
  SocketUse use(*this);
  if (!use) return -1;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = address;
  remote.sin_port = htons(port);
  const RetryDeadline deadline(SendTimeoutMs(), RetryDeadline::Zero::kNoLimit);
  DWORD error = WSAETIMEDOUT;
  for (;;) {
    const int n = ::sendto(use.socket(), reinterpret_cast<const char*>(data), length, 0,
                           reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    if (n >= 0) return n;
    error = LastSocketError();
    if (error != WSAEWOULDBLOCK && error != WSAENOBUFS) break;
    error = WSAETIMEDOUT;
    if (IsWriteCancel() || !IsOpened()) return -1;
    uint32_t left = 0;
    if (!deadline.Left(&left)) break;
    const WaitResult waited = WaitFor(use.socket(), true, &WriteWake(), left);
    if (waited == WaitResult::kTimedOut) break;
    if (waited == WaitResult::kFailed) {
      error = LastSocketError();
      break;
    }
    if (waited == WaitResult::kWoken) {
      if (IsWriteCancel() || !IsOpened() || Closing()) return -1;
      WriteWake().Drain();
    }
  }
  debug::Printf("KTUdpClientIO_win socket_sendto: sendto failed with error: %d\n",
                static_cast<int>(error));
  RecordWinError("sendto", FormatIPv4(address) + ":" + std::to_string(port), error);
  return -1;
}

int32_t KTUdpClientIO_win::RecvFrom(uint8_t* buffer, int32_t size, uint32_t* addressOut,
                                    uint16_t* portOut) {
  if (buffer == nullptr || size <= 0) return -1;
  SocketUse use(*this);
  if (!use) return -1;
  const RetryDeadline deadline(ReceiveTimeoutMs(), RetryDeadline::Zero::kNoLimit);
  for (;;) {
    sockaddr_in sender{};
    int senderSize = sizeof sender;
    const int n = ::recvfrom(use.socket(), reinterpret_cast<char*>(buffer), size, 0,
                             reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // A datagram larger than the buffer fails with WSAEMSGSIZE; its sender is still known.
    const DWORD error = n < 0 ? LastSocketError() : 0;
    if (n >= 0 || error == WSAEMSGSIZE) {
      const uint32_t from = sender.sin_addr.s_addr;
      if (Takes("KTUdpClientIO_win", from, n, size)) {
        if (addressOut != nullptr) *addressOut = from;
        if (portOut != nullptr) *portOut = sender.sin_port;  // network order, as carried
        return n;
      }
      continue;  // look for a datagram that counts, within the same time-out
    }
    if (error == WSAECONNRESET) {  // "port unreachable" for an earlier datagram, see OpenSocket
      if (AimedAtOne()) ReportRefused();
      continue;
    }
    if (error != WSAEWOULDBLOCK) {
      debug::Printf("KTUdpClientIO_win socket_recvfrom: recvfrom failed with error: %d\n",
                    static_cast<int>(error));
      RecordWinError("recvfrom", Target(), error);
      SetError(true);
      return -1;
    }
    if (IsReadCancel() || !IsOpened()) return 0;
    uint32_t left = 0;
    if (!deadline.Left(&left)) return 0;
    const WaitResult waited = WaitFor(use.socket(), false, &ReadWake(), left);
    if (waited == WaitResult::kTimedOut) return 0;
    if (waited == WaitResult::kFailed) {
      ReportWinError("select", Target(), LastSocketError());
      SetError(true);
      return -1;
    }
    if (waited == WaitResult::kWoken) {
      if (IsReadCancel() || StopRequested() || !IsOpened() || Closing()) return 0;
      ReadWake().Drain();
    }
  }
}

int32_t KTUdpClientIO_win::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (!SetSendTimeout(timeoutMs)) return -1;
  return SendTo(data, length, DestinationAddress(), DestinationPort());
}

int32_t KTUdpClientIO_win::ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  if (!SetReceiveTimeout(timeoutMs)) return -1;
  // The sender is not passed on. `length` must hold a whole datagram, since a larger one is
  // dropped, not delivered in pieces.
  return RecvFrom(buffer, length, nullptr, nullptr);
}

void KTUdpClientIO_win::DoClose() {
  KTSocketIO_win::DoClose();
}

}  // namespace zorvane
