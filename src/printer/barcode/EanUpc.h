// The EAN/UPC family: EAN-13, EAN-8, UPC-A, UPC-E and their 2- and 5-digit add-ons.
#pragma once

#include <optional>
#include <string_view>

#include "printer/barcode/Modules.h"

namespace zorvane::barcode {

// 12 digits, or 13 whose last is replaced by the computed check digit.
std::optional<Modules> Ean13(std::string_view text);
// 7 digits, or 8 whose last is replaced.
std::optional<Modules> Ean8(std::string_view text);
// At least 11 digits; the first 11 are used, the rest dropped. Drawn as EAN-13 with a
// leading 0 (all left digits in odd parity).
std::optional<Modules> UpcA(std::string_view text);
// The first 6 characters: a UPC-E body of number system 0 (all digits); the rest dropped.
std::optional<Modules> UpcE(std::string_view text);

// The main symbol followed by an add-on of `addonDigits` (2 or 5) digits:
// EAN-13: 12 or 13 digits then the add-on; EAN-8: 7 or 8 then the add-on (nothing more);
// UPC-A: 11 digits then the add-on; UPC-E: 6 digits then the add-on (more are dropped).
std::optional<Modules> Ean13WithAddon(std::string_view text, size_t addonDigits);
std::optional<Modules> Ean8WithAddon(std::string_view text, size_t addonDigits);
std::optional<Modules> UpcAWithAddon(std::string_view text, size_t addonDigits);
std::optional<Modules> UpcEWithAddon(std::string_view text, size_t addonDigits);

// The 11-digit UPC-A number (number system 0) that a 6-digit UPC-E body stands for.
std::string ExpandUpcE(std::string_view body);

}  // namespace zorvane::barcode
