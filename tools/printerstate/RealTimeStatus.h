// The four real-time status bytes (the answer of RB_Pos_QueryRTStatus: printer, off-line cause,
// error cause, paper sensors, the first byte least significant) as printer conditions.
#pragma once

#include <cstdint>
#include <optional>

#include "PrinterConditions.h"

namespace zorvane::printerstate {

// Nothing when a byte is not a status byte (0, "no answer", is none either): the answer is
// then not a status.
std::optional<Conditions> DecodeRealTimeStatus(uint32_t answer);

}  // namespace zorvane::printerstate
