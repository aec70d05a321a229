// Code 39 and Code 93, with the full-ASCII shift pairs both share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printer/barcode/Modules.h"

namespace zorvane::barcode {

// The 43 characters of Code 39 (and of Code 93, whose four shift characters follow them), in
// the order of their values.
inline constexpr std::string_view kCode39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Text of 7-bit ASCII written with Code 39's full-ASCII pairs ("a" is "+A", NUL is "%U");
// nullopt for a byte above 127.
std::optional<std::string> Code39FullAscii(std::string_view text);

// Code 39 of characters of kCode39Characters, between the start and stop "*"; when
// `checkCharacter` is set, the modulo-43 sum of the values goes before the stop. Every
// character is followed by a narrow gap, the stop included.
std::optional<Modules> Code39(std::string_view text, bool checkCharacter);

// Code 93 of 7-bit ASCII: the native characters as they are, the others as shift pairs; check
// characters C (weights 1 to 20) and K (1 to 15), the start and stop characters and the
// termination bar.
std::optional<Modules> Code93(std::string_view text);

}  // namespace zorvane::barcode
