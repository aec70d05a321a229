// A UDP endpoint that sends datagrams to one destination, as the port handle and the broadcast
// commands see it. In this class the operations fail; the platform's UDP port implements them.
#pragma once

#include <cstdint>
#include <mutex>

#include "io/KTSocketIO.h"

namespace zorvane {

class KTUdpClientIO : public virtual KTSocketIO {
 public:
  static constexpr uint16_t kDefaultPort = 5100;

  using KTIO::Open;
  // The port interface's open: port 5100 of `name`, from any local address and port.
  bool Open(const char* name) override;
  // Binds to `localAddress`:`localPort` when either is given, aims at the destination, and
  // starts the background reader. In this class: resets the state flags, false.
  virtual bool Open(const char* localAddress, uint16_t localPort, const char* destination,
                    uint16_t destinationPort);
  bool Open(const char16_t* localAddress, uint16_t localPort, const char16_t* destination,
            uint16_t destinationPort);
  // The same without the background reader and without socket options: the owner reads with
  // RecvFrom on a thread of its own.
  virtual bool OpenWithoutReader(const char* localAddress, uint16_t localPort,
                                 const char* destination, uint16_t destinationPort);
  bool OpenWithoutReader(const char16_t* localAddress, uint16_t localPort,
                         const char16_t* destination, uint16_t destinationPort);
  // One datagram to `address` (network byte order) and `port` (host order): the count or -1.
  virtual int32_t SendTo(const uint8_t* data, int32_t length, uint32_t address, uint16_t port);
  // One datagram into `buffer`: its length, 0 when none came within the receive time-out, or
  // -1. The sender's address and port are stored in network byte order when asked for.
  virtual int32_t RecvFrom(uint8_t* buffer, int32_t size, uint32_t* addressOut, uint16_t* portOut);
  virtual bool SetBroadcast(bool on);

  // Called, on the receiving thread, each time the network answers a datagram to the
  // destination with "nothing listens here" (an ICMP port unreachable). Such an answer is not a
  // failure of the port: the printer may start listening later.
  using RefusedCallback = void (*)(void* context);
  void SetRefusedCallback(RefusedCallback function, void* context);

 protected:
  void ReportRefused();

 private:
  std::mutex refusedMutex_;
  RefusedCallback refused_ = nullptr;  // under refusedMutex_
  void* refusedContext_ = nullptr;     // under refusedMutex_
};

}  // namespace zorvane
