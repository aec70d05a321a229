// What the printer's status says in IPP words: printer-state-reasons such as
// "media-empty-error". Two sources: the four real-time status bytes (ESC/POS DLE EOT 1..4,
// answered by any of these printers), and the error status of the status reports, which
// these printers fill with the off-line cause bits of DLE EOT 2. Both are decoded into the
// printer conditions the zorvane tool uses too (tools/printerstate), named by its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ConditionKeywords.h"
#include "PrinterConditions.h"

namespace zorvane::cups {

using printerstate::IppReason;

struct PrinterState {
  bool known = false;  // an answer came and made sense
  printerstate::Conditions conditions;

  // The IPP printer-state-reasons, "none" left out, each once, in the table's order.
  std::vector<IppReason> Reasons() const;
  // The same as keywords, for CUPS.
  std::vector<std::string> ReasonKeywords() const;
  // A reason ending in -error stops printing; -warning and -report do not.
  bool CanPrint() const;
  std::string Message() const;  // a short sentence for the printer-state-message
};

// From RB_Pos_QueryRTStatus's answer (first byte least significant); 0 is "no answer".
PrinterState StateFromRealTime(uint32_t answer);
// From the error status of the status reports (RB_Printer_GetPrinterStatusInfo).
PrinterState StateFromErrorStatus(uint64_t errorStatus);

}  // namespace zorvane::cups
