// A printer in status-report mode on a pseudo-terminal, played by a thread of the test with the
// simulator's status and firmware logic, so that a test can change what the printer reports
// while a zorvane process watches it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "FirmwareDevice.h"
#include "StatusResponder.h"
#include "support/Pty.h"

namespace zorvane::test {

class StatusPrinter {
 public:
  explicit StatusPrinter(uint32_t reportIntervalMs);
  ~StatusPrinter();
  StatusPrinter(const StatusPrinter&) = delete;
  StatusPrinter& operator=(const StatusPrinter&) = delete;

  // The path to open as a serial port.
  const std::string& Path() const { return pty_.SlaveName(); }
  // The error and info bits of the next status reports.
  void Report(uint8_t errorBits, uint8_t infoBits);
  // Stops answering and reporting (the printer hangs).
  void Freeze();

 private:
  void Serve();
  void Send(const sim::DeviceOutput& output);

  Pty pty_;
  std::mutex mutex_;  // guards the responder between the test and the serving thread
  sim::StatusResponder status_;
  sim::FirmwareDevice device_{sim::FirmwareSettings{}};
  bool frozen_ = false;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace zorvane::test
