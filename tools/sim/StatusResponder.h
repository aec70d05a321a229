// The status side of a simulated printer: answers the real-time status requests, the
// print-result request, the label-adjustment command and the status-report challenge, and once
// switched into status-report mode sends status reports by itself. It watches the whole byte
// stream from the host, so commands split across reads are found.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "DeviceOutput.h"
#include "MediaState.h"
#include "StatusPacket.h"

namespace zorvane::sim {

struct StatusSettings {
  uint8_t realTimeStatus[4] = {0x16, 0x12, 0x12, 0x12};  // answers to DLE EOT 1..4
  uint8_t errorBits = 0;                                 // error status reported in status packets
  uint8_t infoBits = 0;                                  // info status reported in status packets
  uint16_t reportLevel = 2;                              // the level the printer reports
  uint8_t dotsPerMm = 8;
  uint8_t resolution1 = 8;
  uint8_t resolution2 = 1;
  uint32_t reportIntervalMs = 1000;
  bool silent = false;                // answers no status request and sends no report
  bool offline = false;               // off-line: status bytes say so, nothing gets printed
  const MediaState* media = nullptr;  // paper and cover, switched while running (null: ready)
};

class StatusResponder {
 public:
  explicit StatusResponder(StatusSettings settings) : settings_(settings) {}

  DeviceOutput Receive(const uint8_t* data, size_t length, int64_t nowMs);
  // Periodic reports; call at NextTickMs().
  DeviceOutput Tick(int64_t nowMs);
  // When the next report is due; INT64_MAX when none is.
  int64_t NextTickMs() const;

  bool InReportMode() const { return reportMode_; }
  // The host closed the line: a new session starts without status reports.
  void HostGone() {
    reportMode_ = false;
    window_.clear();
  }
  StatusSettings& Settings() { return settings_; }
  uint32_t ReceivedCount() const { return received_; }
  int8_t LabelAdjustment1() const { return labelAdjustment1_; }
  int8_t LabelAdjustment2() const { return labelAdjustment2_; }

  // An 8-byte status packet: 'S', five payload bytes, the type, the XOR check.
  static std::vector<uint8_t> Packet(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                                     uint8_t p5) {
    return BuildStatusPacket(type, p1, p2, p3, p4, p5);
  }

 private:
  void Byte(uint8_t byte, int64_t nowMs, DeviceOutput& out);
  bool EndsWith(std::initializer_list<int> pattern) const;  // -1 matches any byte
  uint8_t Recent(size_t fromEnd) const { return window_[window_.size() - 1 - fromEnd]; }
  void Report(DeviceOutput& out);
  // The error status reported: the configured bits and those of paper and cover.
  uint8_t ErrorBits() const;
  void Counts(DeviceOutput& out);

  StatusSettings settings_;
  std::deque<uint8_t> window_;  // the last bytes received
  bool reportMode_ = false;
  int64_t nextReportMs_ = 0;
  uint32_t received_ = 0;
  int8_t labelAdjustment1_ = 0;
  int8_t labelAdjustment2_ = 0;
};

}  // namespace zorvane::sim
