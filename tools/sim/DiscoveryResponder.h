// Answers network searches of both packet families and takes the family A setting commands.
// Its sockets are bound to 0.0.0.0 with address reuse, so several simulators in one network
// namespace all hear a broadcast; answers go to the sender's address and port.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "NetworkPackets.h"
#include "ServeLoop.h"

namespace zorvane::sim {

class DiscoveryResponder : public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  // `announce` gets one line for every setting taken: "set-ip ...", "set-name NAME",
  // "confirm".
  DiscoveryResponder(NetworkIdentity& identity, Logger log, Logger announce)
      : identity_(identity), log_(std::move(log)), announce_(std::move(announce)) {}
  ~DiscoveryResponder() override;

  bool Start(std::string& error);

  Verdict Advance(int64_t) override { return Verdict::kGoOn; }
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override;

 private:
  void Receive(int fd, bool familyA);
  void Announce(const NetworkRequestResult& result);

  NetworkIdentity& identity_;
  Logger log_;
  Logger announce_;
  int familyA_ = -1;
  int familyB_ = -1;
};

}  // namespace zorvane::sim
