/*
 * Sorts the bits of a reported error status into three named conditions and one catch-all; a
 * status of 0 gives an empty set.
 */
#include "ReportedErrorStatus.h"

#include <zorvane/zorvane.h>

namespace zorvane::printerstate {

Conditions DecodeReportedErrorStatus(uint64_t errorStatus) {
  // The 64-bit type keeps the upper half of errorStatus in the ~kNamed test.
  constexpr uint64_t kNamed =
      RB_RTSTATUS_COVER_OPEN | RB_RTSTATUS_PAPER_STOP | RB_RTSTATUS_ERROR_STOP;
  Conditions conditions;
  conditions.AddIf((errorStatus & RB_RTSTATUS_COVER_OPEN) != 0, Condition::kCoverOpen)
      .AddIf((errorStatus & RB_RTSTATUS_PAPER_STOP) != 0, Condition::kPaperStop)
      .AddIf((errorStatus & RB_RTSTATUS_ERROR_STOP) != 0, Condition::kErrorStop)
      .AddIf((errorStatus & ~kNamed) != 0, Condition::kReportedError);
  return conditions;
}

}  // namespace zorvane::printerstate
