// The one number grammar of the command-line tools (zorvane, zorvane-sim): decimal digits, or
// 0x / 0X and hexadecimal digits. No sign, no blanks, no suffix, and no octal: a leading zero
// is an ordinary decimal digit, so "010" is ten and "08" is eight, as a person reading the
// command line expects.
#pragma once

#include <cstdint>
#include <string_view>

namespace zvargs {

// `text` as a number from `min` to `max`; false (and `value` untouched) for anything else,
// including a number too large for 64 bits.
bool ParseNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t& value);

}  // namespace zvargs
