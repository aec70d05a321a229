/*
 * Builds the number digit by digit and checks the upper bound before each step, so the running
 * result never passes max or wraps.
 */
#include "NumberText.h"

namespace zvargs {
namespace {

// The value of one digit in `base` (10 or 16), or -1.
int DigitValue(char c, uint64_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t& value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hex ? text.substr(2) : text;
  if (digits.empty()) return false;
  const uint64_t base = hex ? 16 : 10;
  uint64_t result = 0;
  for (const char c : digits) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return false;
    const auto d = static_cast<uint64_t>(digit);
    // Tests result * base + d against max without computing it. For "70000" and max 65535, 7000 >
    // 65535 / 10 = 6553 refuses the last digit.
    if (d > max || result > (max - d) / base) return false;
    result = result * base + d;
  }
  if (result < min) return false;
  value = result;
  return true;
}

}  // namespace zvargs
