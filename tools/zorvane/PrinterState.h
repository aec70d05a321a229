// What the four real-time status bytes (the answers to DLE EOT 1 to 4) say, in words a person
// and a script can act on, and the exit status that each blocking state gives. The conditions
// and their names are the ones the CUPS driver and the printer application use
// (tools/printerstate).
#pragma once

#include <cstdint>
#include <string>

#include "PrinterConditions.h"

namespace zvtool {

using PrinterState = zorvane::printerstate::Conditions;

// Decodes the value RB_Pos_QueryRTStatus returns (byte 0: printer status, 1: off-line cause,
// 2: error cause, 3: paper sensors). False when a byte is not a status byte (the fixed bits
// 1 and 4 set, 0 and 7 clear): the answer is then not a status.
bool DecodeRealTimeStatus(uint32_t value, PrinterState& state);

// "online", or "offline, cover open, paper out", ...: the conditions that hold, in a fixed
// order.
std::string StateWords(const PrinterState& state);

// 0 when the printer can print (paper near its end or a drawer open do not stop it); else the
// exit status of the most serious blocking condition (ExitStatus.h; 7, 6, 5, 4, 8 in this
// order).
int StateExitStatus(const PrinterState& state);

// What a person can do about the most serious condition; "" when there is none.
std::string StateHint(const PrinterState& state);

// The same state as members of a JSON object (without the braces).
std::string StateJsonMembers(const PrinterState& state);

}  // namespace zvtool
