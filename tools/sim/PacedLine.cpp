/*
 * Computes byte times and queues each batch behind the previous one through freeAtNs_.
 */
#include "PacedLine.h"

#include <algorithm>

namespace zorvane::sim {

int64_t PacedLine::ByteNs() const {
  // Zero also avoids dividing by a zero baud rate.
  if (!paced_ || baudrate_ == 0) return 0;
  return 10 * int64_t{1000000000} / baudrate_;
}

int64_t PacedLine::Schedule(int64_t readyNs, uint64_t count, int64_t* firstDoneNs) {
  // With 100 ns per byte, free at 500, three bytes ready at 200 finish at 800.
  const int64_t start = std::max(readyNs, freeAtNs_);
  const int64_t byteNs = ByteNs();
  if (firstDoneNs != nullptr) *firstDoneNs = start + byteNs;
  freeAtNs_ = start + byteNs * static_cast<int64_t>(count);
  return freeAtNs_;
}

}  // namespace zorvane::sim
