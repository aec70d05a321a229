// Code 128 symbols drawn by the library: automatic code sets (plain and GS1-128), caller-chosen
// code sets, and digit strings with a GTIN check digit.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "printer/barcode/Modules.h"

namespace zorvane::barcode {

// Symbol values 0 to 105 from the start symbol to the last data symbol (no check, no stop).
using Code128Values = std::vector<int>;

inline constexpr int kCode128Shift = 98, kCode128CodeC = 99, kCode128CodeB = 100,
                     kCode128CodeA = 101, kCode128Fnc1 = 102, kCode128StartA = 103,
                     kCode128StartB = 104, kCode128StartC = 105;

// 7-bit ASCII with code sets chosen automatically: the start set from how the text begins,
// code set C for runs of four or more digits (an odd run leaves its first digit in A or B),
// SHIFT for a single character of the other set before a character of that set. `gs1` puts
// FNC1 right after the start and starts a text of 1 to 3 digits in B.
std::optional<Code128Values> Code128AutoValues(std::string_view text, bool gs1);

// Caller-chosen code sets: bytes 0 to 127 are data, 0x90 FNC3, 0x91 FNC2, 0x92 SHIFT (the value
// 98; the caller's bytes after it are still checked and valued in the current set), 0x93 code
// C, 0x94 code B, 0x95 code A (each switch is always written, also in its own set), 0x96 FNC1;
// a first byte 0x97, 0x98 or 0x99 picks start A, B or C (B otherwise). In C data comes as
// digit pairs and 0x93 is the value 99. A start byte alone is a valid (empty) symbol.
std::optional<Code128Values> Code128ManualValues(std::string_view text);

// The check symbol: (start + sum of position x value) modulo 103.
int Code128Check(const Code128Values& values);

// Start, data, check and stop drawn.
Modules DrawCode128(const Code128Values& values);

// 13 to 100 digits (more are cut to 100) followed by the check digit of the first 13
// (weight 3 on positions 1, 3, ..., 13 from the left), as automatic Code 128.
std::optional<Modules> Code128Gtin(std::string_view text);

}  // namespace zorvane::barcode
