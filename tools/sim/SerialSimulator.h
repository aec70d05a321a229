// Serves a simulated printer on a pseudo-terminal: the host opens the printer end like a serial
// port. Bytes from the host go to the device model, replies go back, optionally paced at the
// line's baud rate and with faults injected. The line's rate follows the device's baud-rate
// changes; bytes sent while host and device disagree on the rate are lost, as on a real line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FaultInjector.h"
#include "FirmwareDevice.h"
#include "PacedLine.h"
#include "PrintSink.h"
#include "Recorder.h"
#include "ServeLoop.h"
#include "StatusResponder.h"

namespace zorvane::sim {

struct SerialOptions {
  uint32_t baudrate = 9600;         // the device's line rate at start
  bool paceAtLineRate = false;      // 10 bit times per byte in both directions
  bool checkLineSpeed = true;       // lose bytes while the host's rate differs
  uint64_t hangupAfterBytes = 0;    // close the line after this many received bytes (0: never)
  bool exitWhenHostCloses = false;  // serve one session only
};

class SerialSimulator : public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  SerialSimulator(SerialOptions options, FirmwareDevice& device, StatusResponder& status,
                  FaultInjector& faults, Recorder& recorder, Logger log);
  ~SerialSimulator() override;

  // Creates the pseudo-terminal. False (with a log line) on failure.
  bool Start();
  // The path of the end the host opens.
  const std::string& PrinterEndPath() const { return slavePath_; }
  // Also hands what the device takes to `sink` (null: nobody), as source kSerialSource.
  void SetPrintSink(PrintSink* sink) { sink_ = sink; }

  // Serving: the line stops the simulator when it is hung up on purpose or, when asked, when
  // the host's session ends.
  Verdict Advance(int64_t nowNs) override;
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override;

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
  void SwitchBaudrate(uint32_t baudrate);

  SerialOptions options_;
  FirmwareDevice& device_;
  StatusResponder& status_;
  FaultInjector& faults_;
  Recorder& recorder_;
  Logger log_;
  PrintSink* sink_ = nullptr;
  int master_ = -1;
  std::string slavePath_;
  PacedLine toDevice_;
  PacedLine toHost_;
  std::deque<Incoming> incoming_;
  std::deque<Outgoing> outgoing_;
  uint64_t receivedBytes_ = 0;
  bool mismatchReported_ = false;
  bool writeBlocked_ = false;  // the host's input is full; wait for POLLOUT
  bool hostSeen_ = false;
  bool idle_ = false;        // no host has the line open
  int opens_ = -1;           // inotify: the printer end was opened
  int64_t idleUntilNs_ = 0;  // without inotify: look for a host again at this time
};

}  // namespace zorvane::sim
