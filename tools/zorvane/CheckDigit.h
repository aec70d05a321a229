// Check digits of the EAN and UPC symbologies, so that data whose last digit is not its check
// digit is refused with the digit it should have, instead of being printed with another one.
#pragma once

#include <string>

namespace zvtool {

// For `type` (upca, upce, ean13, ean8) and `data` that carries its check digit (12, 8, 13 and 8
// digits): false with `expected` set when the last digit is not the check digit of the others.
// True for every other type and length (nothing to check).
bool CheckDigitMatches(const std::string& type, const std::string& data, char& expected);

}  // namespace zvtool
