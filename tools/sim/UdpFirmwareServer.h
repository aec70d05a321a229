// The firmware protocol over UDP: every datagram holds whole packets; the replies go back to
// the sender's address and port, through the same fault injection as on the serial line
// (lost datagrams, corrupted bytes, late replies).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FaultInjector.h"
#include "FirmwareDevice.h"
#include "NetAddress.h"
#include "PrintSink.h"
#include "ServeLoop.h"

namespace zorvane::sim {

class UdpFirmwareServer : public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  UdpFirmwareServer(FirmwareDevice& device, FaultInjector& faults, Logger log)
      : device_(device), faults_(faults), log_(std::move(log)) {}
  ~UdpFirmwareServer() override;

  bool Start(const Ipv4& address, uint16_t port, std::string& error);
  uint16_t Port() const { return port_; }
  // Also hands every datagram to `sink` (null: nobody), each sender a source of its own.
  void SetPrintSink(PrintSink* sink) { sink_ = sink; }

  Verdict Advance(int64_t nowNs) override;
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override;

 private:
  struct Reply {
    int64_t dueNs;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
  };

  void Receive(int64_t nowNs);

  FirmwareDevice& device_;
  FaultInjector& faults_;
  Logger log_;
  PrintSink* sink_ = nullptr;
  int fd_ = -1;
  uint16_t port_ = 0;
  FirmwarePacketReceiver packets_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
  std::deque<Reply> replies_;  // in due order: every reply has the same delay
};

}  // namespace zorvane::sim
