// Splits the arguments of one zorvane command into options (in the order given) and positional
// arguments. Options are long ("--name VALUE" or "--name=VALUE"); "--" ends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvtool {

struct OptionRule {
  const char* name;  // "--port"
  bool takesValue;
};

struct GivenOption {
  std::string name;
  std::string value;  // empty for a flag
};

struct ParsedCommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> positional;

  bool Has(const std::string& name) const;
  // The value of the last `name` given; empty when it was not given.
  std::string Value(const std::string& name) const;
  int Count(const std::string& name) const;
};

// Parses `arguments` (without the program's and the command's names) against `rules`. False
// with `error` naming the argument at fault. "-" alone is a positional argument (standard
// input or output).
bool ParseCommandLine(const std::vector<std::string>& arguments,
                      const std::vector<OptionRule>& rules, ParsedCommandLine& parsed,
                      std::string& error);

// A number in decimal or, after 0x, hexadecimal, from `min` to `max`. False for anything else.
bool ParseNumber(const std::string& text, uint64_t min, uint64_t max, uint64_t& value);

}  // namespace zvtool
