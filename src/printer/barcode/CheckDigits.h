// Check digits shared by several symbologies.
#pragma once

#include <string_view>

namespace zorvane::barcode {

// The modulo-10 check digit with weight 3 on the digits in odd positions counted from the
// right end of `digits` (the digit next to the check digit is position 1) and 1 on the others:
// (10 - sum mod 10) mod 10. Used by EAN, UPC, Interleaved 2 of 5 and ITF-14.
char Mod10Weight3FromRight(std::string_view digits);

// The same with weight 3 on positions 1, 3, 5, ... counted from the left.
char Mod10Weight3FromLeft(std::string_view digits);

// The MSI modulo-10 (Luhn) check digit: the digits in odd positions from the right doubled.
char MsiMod10(std::string_view digits);

}  // namespace zorvane::barcode
