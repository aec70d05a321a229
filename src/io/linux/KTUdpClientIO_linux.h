// The UDP port on Linux: sends datagrams to one destination and receives datagrams, with the
// background reader (Open) or read by its owner through RecvFrom (OpenWithoutReader). Which
// datagrams are taken: see KTUdpClientIO.h.
#pragma once

#include <cstdint>

#include "io/KTUdpClientIO.h"
#include "io/linux/KTSocketIO_linux.h"

namespace zorvane {

class KTUdpClientIO_linux : public KTSocketIO_linux, public KTUdpClientIO {
 public:
  static constexpr int32_t kReadChunk = 1024;

  KTUdpClientIO_linux() = default;
  ~KTUdpClientIO_linux() override;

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
  // A port that broadcasts from a local address also hears answers that printers broadcast
  // (typically printers outside this machine's subnet, which cannot answer directly): a socket
  // bound to that address would not, so it binds to any address on the address's interface.
  static bool BindForBroadcastAnswers(int fd, uint32_t local, uint16_t localPort);
  // Reads every queued network error of the socket; true when one of them said that nothing
  // listens at the destination.
  bool DrainRefusals(int fd);
};

}  // namespace zorvane
