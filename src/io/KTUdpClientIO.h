// A UDP endpoint that sends datagrams to one destination, as the port handle and the broadcast
// commands see it. In this class the operations fail; the platform's UDP port implements them
// with the rules kept here: how the open's addresses are read, and which received datagrams
// are taken.
//
// Which datagrams are taken: a port aimed at one host takes datagrams only from that host's
// address. A port aimed at many (a broadcast, the unspecified address, multicast) takes them
// from anyone except this machine itself, so that a port never reads its own broadcasts. A
// datagram larger than the receiving buffer is dropped with a line on the debug channel; it is
// not a failure of the port.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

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

  // The destination of WriteRaw: network-order address, host-order port.
  uint32_t DestinationAddress() const { return destinationAddress_; }
  uint16_t DestinationPort() const { return destinationPort_; }

 protected:
  void ReportRefused();

  // The addresses of an open, read and checked.
  struct Endpoints {
    uint32_t destination = 0;  // network order
    uint32_t local = 0;        // network order; 0 (any) when not given
    bool hasLocalAddress = false;
    bool bindsLocally = false;  // a local address or port was given
    bool reachesMany = false;   // the destination reaches more than one host
  };
  // Resolves the destination (dotted quad or host name) and reads the local address (a local
  // port needs one, "0.0.0.0" for every interface). False, with the reason recorded as from
  // `origin`, when either is not an address.
  static bool ReadEndpoints(const char* origin, const char* localAddress, uint16_t localPort,
                            const char* destination, Endpoints* endpoints);
  // Aims the port: the destination of WriteRaw and which senders are taken (this machine's
  // addresses are read now).
  void Aim(const Endpoints& endpoints, uint16_t destinationPort);
  bool AimedAtOne();
  // Whether a received datagram from `from` counts; `length` is its real length, -1 when the
  // system says only that it did not fit `size`. What does not count is said on the debug
  // channel as from `origin`, except this machine's own broadcasts coming back.
  bool Takes(const char* origin, uint32_t from, int64_t length, int32_t size);

 private:
  std::atomic<uint32_t> destinationAddress_{0};
  std::atomic<uint16_t> destinationPort_{0};
  // Set at open: whether the destination is one host, and this machine's own addresses.
  std::mutex sendersMutex_;
  bool aimedAtOne_ = true;              // under sendersMutex_
  std::vector<uint32_t> ownAddresses_;  // under sendersMutex_

  std::mutex refusedMutex_;
  RefusedCallback refused_ = nullptr;  // under refusedMutex_
  void* refusedContext_ = nullptr;     // under refusedMutex_
};

}  // namespace zorvane
