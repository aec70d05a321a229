// The symbologies of narrow and wide elements (wide = three modules) other than Code 39:
// Interleaved 2 of 5 and ITF-14, Codabar, Code 11 and MSI.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printer/barcode/Modules.h"

namespace zorvane::barcode {

// Digits only; an odd count gets a leading 0. No check digit.
std::optional<Modules> Interleaved2of5(std::string_view text);

// Digits only; an even count gets a leading 0, then the modulo-10 check digit is appended.
std::optional<Modules> Interleaved2of5WithCheck(std::string_view text);

// The digits of an ITF-14 symbol for a text of at least 13 digits: with exactly 13, those and
// their check digit (14 digits); with more, a leading 0, the first 14 given digits and the
// check digit of the first 13 (16 digits).
std::optional<std::string> Itf14Digits(std::string_view text);

// Interleaved 2 of 5 of an even number of digits, as they are.
Modules DrawInterleaved2of5(std::string_view digits);

// Characters of "0123456789-$:/.+ABCD"; start and stop A added where the text has no A to D
// at that end.
std::optional<Modules> Codabar(std::string_view text);

// Digits and "-"; check digit C always, K when there are more than 9 characters.
std::optional<Modules> Code11(std::string_view text);

// Digits only. With `checkDigit`, 1 to 18 digits (more are cut to 18) and the MSI modulo-10
// check digit.
std::optional<Modules> Msi(std::string_view text, bool checkDigit);

}  // namespace zorvane::barcode
