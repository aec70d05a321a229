// The UDP port on Windows: sends datagrams to one destination and receives datagrams, with the
// background reader (Open) or read by its owner through RecvFrom (OpenWithoutReader). Which
// datagrams are taken: see KTUdpClientIO.h. A "port unreachable" answer to an earlier datagram,
// which Windows would otherwise report on the next receive, is no failure of the port.
//
// A port that broadcasts from a local address binds to that address: Windows delivers the
// broadcasts that arrive on an interface to a socket bound to the interface's address, so the
// port hears answers that printers broadcast, and its own broadcasts leave through that
// interface.
#pragma once

#include <cstdint>

#include "io/KTUdpClientIO.h"
#include "io/win/KTSocketIO_win.h"

namespace zorvane {

class KTUdpClientIO_win : public KTSocketIO_win, public KTUdpClientIO {
 public:
  static constexpr int32_t kReadChunk = 1024;

  KTUdpClientIO_win() = default;
  ~KTUdpClientIO_win() override;

  using KTUdpClientIO::Open;
  using KTUdpClientIO::OpenWithoutReader;
  // The destination is a dotted quad or a host name; a local port needs a local address
  // ("0.0.0.0" for every interface). Address reuse and broadcast are switched on.
  bool Open(const char* localAddress, uint16_t localPort, const char* destination,
            uint16_t destinationPort) override;
  bool OpenWithoutReader(const char* localAddress, uint16_t localPort, const char* destination,
                         uint16_t destinationPort) override;
  int32_t SendTo(const uint8_t* data, int32_t length, uint32_t address, uint16_t port) override;
  // Waits at most the receive time-out for a datagram that the port takes (see above).
  int32_t RecvFrom(uint8_t* buffer, int32_t size, uint32_t* addressOut, uint16_t* portOut) override;
  bool SetBroadcast(bool on) override;

  void DoClose() override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;

  // The local port the socket is bound to (host order), 0 when closed.
  uint16_t LocalPort();

 private:
  // Steps shared by both opens: socket, bind, destination. The attached socket, or false.
  bool OpenSocket(const char* localAddress, uint16_t localPort, const char* destination,
                  uint16_t destinationPort);
};

}  // namespace zorvane
