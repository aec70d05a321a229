// Real-time status and print-result queries.
#include "exports/ExportGuard.h"
#include "status/StatusQueries.h"

using namespace zorvane;

extern "C" {

uint32_t RB_Pos_QueryRTStatus(RB_HANDLE handle, uint32_t timeout) {
  return WithHandle(handle, 0u,
                    [timeout](KTPortHandle& h) { return QueryRealTimeStatus(h, timeout); });
}

int RB_Pos_QueryPrintResult(RB_HANDLE handle, uint32_t timeout) {
  return WithHandle(handle, 0, [timeout](KTPortHandle& h) {
    // The id comes from a counter in the handle that runs from 0 to 9 and starts over, so queries
    // in a row on one handle carry different ids.
    return QueryPrintResult(h, h.NextPrintResultId(), h.InStatusReportMode(), timeout);
  });
}

}  // extern "C"
