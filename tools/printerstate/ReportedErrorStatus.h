// The error status of the status reports (RB_Printer_GetPrinterStatusInfo), which these
// printers fill with the off-line cause bits of the real-time status, as printer conditions.
#pragma once

#include <cstdint>

#include "PrinterConditions.h"

namespace zorvane::printerstate {

// Bits that name no condition are kReportedError.
Conditions DecodeReportedErrorStatus(uint64_t errorStatus);

}  // namespace zorvane::printerstate
