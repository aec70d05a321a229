// Listens for AirKiss provisioning on UDP port 10000: decodes the datagram lengths into the
// network name and password, announces them, and answers the sender with the random byte,
// once in each of 20 datagrams, as a device does once it has joined the network.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AirKissDecoder.h"
#include "ServeLoop.h"

namespace zorvane::sim {

constexpr uint16_t kAirKissPort = 10000;

class AirKissReceiver : public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  // `announce` gets "airkiss ssid=NAME password=PASS" for every new network decoded.
  AirKissReceiver(Logger log, Logger announce)
      : log_(std::move(log)), announce_(std::move(announce)) {}
  ~AirKissReceiver() override;

  bool Start(std::string& error);

  Verdict Advance(int64_t) override { return Verdict::kGoOn; }
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override;

 private:
  Logger log_;
  Logger announce_;
  int fd_ = -1;
  AirKissDecoder decoder_;
  std::string lastAnnounced_;
};

}  // namespace zorvane::sim
