// What the printer's status says in IPP words: printer-state-reasons such as
// "media-empty-error". Two sources: the four real-time status bytes (ESC/POS DLE EOT 1..4,
// answered by any of these printers), and the error status of the status reports, which
// these printers fill with the off-line cause bits of DLE EOT 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::cups {

struct PrinterState {
  bool known = false;                // an answer came and made sense
  std::vector<std::string> reasons;  // IPP printer-state-reasons, "none" left out

  // A reason ending in -error stops printing; -warning and -report do not.
  bool CanPrint() const;
  std::string Message() const;  // a short sentence for the printer-state-message
};

// From RB_Pos_QueryRTStatus's answer (first byte least significant); 0 is "no answer".
PrinterState StateFromRealTime(uint32_t answer);
// From the error status of the status reports (RB_Printer_GetPrinterStatusInfo).
PrinterState StateFromErrorStatus(uint64_t errorStatus);

}  // namespace zorvane::cups
