// Whether the simulated printer can print: paper present and cover closed. A test switches
// these through the control FIFO (MediaControl); the status side reports them and the print
// path drops what arrives while the printer cannot print (MediaGate).
#pragma once

#include <cstdint>

namespace zorvane::sim {

struct MediaState {
  bool paperOut = false;
  bool coverOpen = false;

  bool CanPrint() const { return !paperOut && !coverOpen; }

  // The real-time status bits these conditions set, ESC/POS style. Printer status (DLE EOT 1):
  // off-line. Off-line cause (DLE EOT 2): cover open 0x04, stopped for paper end 0x20. Paper
  // sensor (DLE EOT 4): paper end 0x60.
  uint8_t RealTimeBits(int request) const {
    uint8_t bits = 0;
    if (request == 1 && !CanPrint()) bits |= 0x08;
    if (request == 2 && coverOpen) bits |= 0x04;
    if (request == 2 && paperOut) bits |= 0x20;
    if (request == 4 && paperOut) bits |= 0x60;
    return bits;
  }

  // The error status of this printer's status reports takes the off-line cause bits.
  uint8_t ErrorBits() const { return RealTimeBits(2); }
};

}  // namespace zorvane::sim
