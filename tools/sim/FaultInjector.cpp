/*
 * Drops or alters replies by draws from one seeded generator, so equal settings and equal replies
 * in the same order meet the same faults.
 */
#include "FaultInjector.h"

namespace zorvane::sim {

bool FaultInjector::Chance(double share) {
  if (share <= 0.0) return false;
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < share;
}

bool FaultInjector::Pass(std::vector<uint8_t>& reply) {
  if (Chance(settings_.dropReplies)) {
    ++dropped_;
    return false;
  }
  for (uint8_t& byte : reply) {
    if (!Chance(settings_.corruptBytes)) continue;
    // The mask is never 0, so a chosen byte always changes.
    byte ^= static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(random_));
    ++corrupted_;
  }
  return true;
}

}  // namespace zorvane::sim
