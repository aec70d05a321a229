// Serves a simulated printer on a pseudo-terminal: the printer end is published as a symlink
// for the host to open like a serial port. Bytes from the host go to the device model, replies
// go back, optionally paced at the line's baud rate and with faults injected. The line's rate
// follows the device's baud-rate changes; bytes sent while host and device disagree on the
// rate are lost, as on a real line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FaultInjector.h"
#include "FirmwareDevice.h"
#include "PacedLine.h"
#include "StatusResponder.h"

namespace zorvane::sim {

struct SerialOptions {
  std::string linkPath;             // where the printer end appears
  uint32_t baudrate = 9600;         // the device's line rate at start
  bool paceAtLineRate = false;      // 10 bit times per byte in both directions
  bool checkLineSpeed = true;       // lose bytes while the host's rate differs
  uint64_t hangupAfterBytes = 0;    // close the line after this many received bytes (0: never)
  std::string recordPath;           // every received byte is appended here
  bool exitWhenHostCloses = false;  // serve one session only
};

class SerialSimulator {
 public:
  using Logger = std::function<void(const std::string&)>;

  SerialSimulator(SerialOptions options, FirmwareDevice& device, StatusResponder& status,
                  FaultInjector& faults, Logger log);
  ~SerialSimulator();

  // Creates the pseudo-terminal and the link. False (with a log line) on failure.
  bool Start();
  // Serves until `stopFd` becomes readable, the line is hung up, or (when asked) the host's
  // session ends. Returns 0, or 1 on an I/O failure.
  int Run(int stopFd);

  const std::string& PrinterEndPath() const { return slavePath_; }

 private:
  struct Incoming {
    int64_t dueNs;
    std::vector<uint8_t> bytes;
  };
  struct Outgoing {
    int64_t firstDoneNs;
    int64_t byteNs;
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    uint32_t baudrateAfter = 0;  // the device switches once this reply is out
  };

  bool ReadFromHost(int64_t nowNs);
  void ProcessDueInput(int64_t nowNs);
  void SendStatusReports(int64_t nowNs);
  void Send(DeviceOutput output, int64_t readyNs);
  bool WriteDueOutput(int64_t nowNs);
  int64_t NextEventNs() const;
  void SwitchBaudrate(uint32_t baudrate);
  void Publish();
  void Unpublish();

  SerialOptions options_;
  FirmwareDevice& device_;
  StatusResponder& status_;
  FaultInjector& faults_;
  Logger log_;
  int master_ = -1;
  std::string slavePath_;
  bool linked_ = false;
  FILE* record_ = nullptr;
  PacedLine toDevice_;
  PacedLine toHost_;
  std::deque<Incoming> incoming_;
  std::deque<Outgoing> outgoing_;
  uint64_t receivedBytes_ = 0;
  bool mismatchReported_ = false;
  bool writeBlocked_ = false;  // the host's input is full; wait for POLLOUT
};

}  // namespace zorvane::sim
