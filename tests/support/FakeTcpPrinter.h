// A printer on a loopback TCP port that misbehaves on purpose, for the tests of what a job
// loses: it reads everything, or stops after a number of bytes by closing or by resetting the
// connection, or never reads, or reads slowly. It records what it took; the test ends it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSockets.h"

namespace zorvane::test {

enum class PrinterFault {
  kNone,        // reads everything until the host closes, then closes
  kCloseAfter,  // reads `limit` bytes, then closes with the rest unread (the system resets)
  kResetAfter,  // reads `limit` bytes, then resets the connection (linger 0)
  kNeverRead,   // accepts, reads nothing, keeps the connection until the test ends
  kSlow,        // reads `limit` bytes every 100 ms until the host closes
};

const char* FaultName(PrinterFault fault);

class FakeTcpPrinter {
 public:
  // Serves one connection after another until destroyed. A small receive buffer makes the
  // never-reading printer refuse a job soon.
  FakeTcpPrinter(PrinterFault fault, size_t limit);
  ~FakeTcpPrinter();
  FakeTcpPrinter(const FakeTcpPrinter&) = delete;
  FakeTcpPrinter& operator=(const FakeTcpPrinter&) = delete;

  uint16_t Port() const { return listener_.Port(); }
  // Everything taken on every connection, in order.
  std::string Received() const;
  // The number of connections accepted so far.
  int Connections() const { return connections_; }

 private:
  void Serve(TestSocket connection);

  PrinterFault fault_;
  size_t limit_;
  TestSocket listener_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

}  // namespace zorvane::test
