/*
 * Keeps the process-wide record of which threads wait in a handler removal for which others, and
 * searches it so that a removal can leave out a wait that would never end.
 */
#include "io/KTEventList.h"

namespace zorvane {

EventListsState& EventListsState::Instance() {
  static auto* state = new EventListsState;  // never destroyed: detached threads may raise late
  return *state;
}

// Walks the recorded waits without locking, so the caller must hold the shared mutex.
bool EventListsState::WaitsFor(std::thread::id from, std::thread::id to) const {
  std::vector<std::thread::id> pending{from};
  std::vector<std::thread::id> seen;
  while (!pending.empty()) {
    const std::thread::id current = pending.back();
    pending.pop_back();
    // Waits can form a circle; without this check the search could go round it forever.
    if (std::find(seen.begin(), seen.end(), current) != seen.end()) continue;
    seen.push_back(current);
    const auto waiting = removalWaitsFor.find(current);
    if (waiting == removalWaitsFor.end()) continue;
    for (std::thread::id next : waiting->second) {
      if (next == to) return true;
      pending.push_back(next);
    }
  }
  return false;
}

}  // namespace zorvane
