// The one number grammar of every command line (zorvane, zorvane-sim, duskforge-cli): decimal,
// or hexadecimal after 0x; a leading zero is decimal. Each tool's tests run these texts
// through the tool's own parsing of an option that takes at least 1 to 255, so that the tools
// cannot drift apart again.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvane::test {

struct NumberGrammarCase {
  const char* text;
  bool valid;
  uint64_t value;  // when valid
};

inline const std::vector<NumberGrammarCase>& NumberGrammarCases() {
  static const std::vector<NumberGrammarCase> cases = {
      {"1", true, 1},
      {"10", true, 10},
      {"010", true, 10},  // not octal eight
      {"08", true, 8},    // not a bad octal number
      {"0009", true, 9},
      {"255", true, 255},
      {"0x10", true, 16},
      {"0X1f", true, 31},
      {"0xFF", true, 255},
      {"0x0a", true, 10},
      {"0x00F", true, 15},
      {"", false, 0},
      {"0x", false, 0},
      {"x10", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1.0", false, 0},
      {"1e1", false, 0},
      {"12a", false, 0},
      {"0b1", false, 0},
      {"0o7", false, 0},
      {"0x1g", false, 0},
      {"99999999999999999999999", false, 0},
      {"0x10000000000000000", false, 0},
  };
  return cases;
}

}  // namespace zorvane::test
