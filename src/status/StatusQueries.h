// Real-time status and print-result queries: requests written to the printer, answers read
// from the input ring. Each query first discards the unread input, so bytes the caller has not
// read yet are lost.
#pragma once

#include <cstdint>

namespace zorvane {

class StatusLink;

// DLE EOT 1..4 at once and every 300 ms until four answer bytes arrived; they are returned
// little-endian (first answer in the low byte). 0 on time-out or a closed port.
uint32_t QueryRealTimeStatus(StatusLink& link, uint32_t timeoutMs);

// Asks whether the data sent before was printed, under print-result id `id` (0..9). In
// status-report mode the answer is awaited among the data; otherwise the printer status is
// asked first and while waiting, so that a printer going off-line ends the wait. 1 printed.
int QueryPrintResult(StatusLink& link, uint32_t id, bool statusReportMode, uint32_t timeoutMs);

}  // namespace zorvane
