// The rate and the time left of a transfer, from the progress points the worker reports: the
// rate is measured from the first point of the transfer, so the pause before the first packet
// (opening the port, the begin request) does not count.
#pragma once

#include <QString>

#include <cstdint>

class TransferMeter {
 public:
  // Starts measuring a transfer of `total` bytes at `nowMs` (any monotonic clock).
  void start(uint64_t total, int64_t nowMs);
  // Records that `done` bytes were sent by `nowMs`. A point that goes backwards or belongs to
  // a transfer of another size starts a new measurement.
  void update(uint64_t done, uint64_t total, int64_t nowMs);
  bool running() const { return started_; }
  // The transfer waits for the printer from `nowMs`: the time until the next point does not
  // count, so the rate and the time left stand still while it waits.
  void pause(int64_t nowMs);

  // Bytes per second so far; 0 until bytes were sent after the first point.
  double bytesPerSecond() const;
  // "12.5 KiB/s, 00:07 left"; empty while there is no rate yet.
  QString text() const;

  static QString rateText(double bytesPerSecond);
  // "mm:ss", minutes not limited to two digits.
  static QString durationText(double seconds);

 private:
  bool started_ = false;
  uint64_t total_ = 0;
  uint64_t firstDone_ = 0;
  int64_t firstMs_ = 0;
  uint64_t done_ = 0;
  int64_t lastMs_ = 0;
  int64_t pausedAtMs_ = -1;  // -1 while not waiting
};
