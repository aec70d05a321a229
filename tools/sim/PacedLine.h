// A model of one direction of a serial line: at a given baud rate every byte takes 10 bit
// times, so bytes handed over back to back leave (or arrive) one after another. With pacing off
// everything is due at once.
#pragma once

#include <cstdint>

namespace zorvane::sim {

class PacedLine {
 public:
  void SetBaudrate(uint32_t baudrate) { baudrate_ = baudrate; }
  uint32_t Baudrate() const { return baudrate_; }
  void SetPaced(bool paced) { paced_ = paced; }

  // Schedules `count` bytes that are ready at `readyNs`; returns when the last of them has
  // gone through the line, and sets `firstDoneNs` to when the first has.
  int64_t Schedule(int64_t readyNs, uint64_t count, int64_t* firstDoneNs = nullptr);
  // Nanoseconds one byte takes.
  int64_t ByteNs() const;

 private:
  uint32_t baudrate_ = 9600;
  bool paced_ = false;
  int64_t freeAtNs_ = 0;
};

}  // namespace zorvane::sim
