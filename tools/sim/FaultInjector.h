// Reproducible faults on the simulator's replies: lost replies, corrupted bytes, late replies.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace zorvane::sim {

struct FaultSettings {
  uint64_t seed = 1;
  double dropReplies = 0.0;   // share of replies never sent
  double corruptBytes = 0.0;  // share of reply bytes changed
  uint32_t delayMs = 0;       // every reply goes out this much later
};

class FaultInjector {
 public:
  explicit FaultInjector(const FaultSettings& settings)
      : settings_(settings), random_(settings.seed) {}

  // False when the reply is to be lost; otherwise may change some of its bytes.
  bool Pass(std::vector<uint8_t>& reply);
  uint32_t DelayMs() const { return settings_.delayMs; }

  int Dropped() const { return dropped_; }
  int Corrupted() const { return corrupted_; }

 private:
  bool Chance(double share);

  FaultSettings settings_;
  std::mt19937_64 random_;
  int dropped_ = 0;
  int corrupted_ = 0;
};

}  // namespace zorvane::sim
