// One thread serves every line of the simulated printer (the pseudo-terminal, sockets): each
// service says which descriptors to watch and when it next has work, the loop waits for the
// first of these and hands the results back.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

namespace zorvane::sim {

enum class Verdict { kGoOn, kStop, kFail };

class Service {
 public:
  virtual ~Service() = default;
  // Does the work due at `nowNs` (replies whose time came, periodic reports).
  virtual Verdict Advance(int64_t nowNs) = 0;
  // Appends the descriptors to watch until the next Handle (an fd of -1 is skipped).
  virtual void Watch(std::vector<pollfd>& fds, int64_t nowNs) = 0;
  // Gets back the descriptors it appended, with what poll reported, in the same order.
  virtual Verdict Handle(const pollfd* fds, int64_t nowNs) = 0;
  // When Advance next has work; INT64_MAX when it has none.
  virtual int64_t NextEventNs() const = 0;
};

// Serves until `stopFd` becomes readable (0) or a service stops (0) or fails (1).
int Serve(int stopFd, const std::vector<Service*>& services);

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();

}  // namespace zorvane::sim
