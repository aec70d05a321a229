// The command-line parser of the tools (zorvane, zorvane-sim): one table of options, parsed by
// getopt_long (glibc; MinGW-w64 has the same function), so that every tool splits its
// arguments the same way:
//   --name VALUE and --name=VALUE; a short "-o VALUE"; "--" ends the options; "-" alone and
//   every argument not starting with '-' is positional and kept in order among the options.
// Names are matched whole: getopt_long's unambiguous abbreviations ("--verb") are refused, so
// that a later option can never change what an old command line means.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zvargs {

struct OptionRule {
  const char* name;  // "--port", or a one-letter "-o"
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

// Parses `arguments` (without the program's name, nor a command's) against `rules`. False with
// `error` naming the argument at fault: "unknown option '--x'", "--port needs a value",
// "--cut takes no value". Not for two threads at once (getopt_long keeps its place in globals).
bool ParseCommandLine(const std::vector<std::string>& arguments,
                      const std::vector<OptionRule>& rules, ParsedCommandLine& parsed,
                      std::string& error);

// The rules of a table of option handlers: any entries with `name` and `takesValue`.
template <typename Entry, size_t N>
std::vector<OptionRule> RulesOf(const Entry (&table)[N]) {
  std::vector<OptionRule> rules;
  for (const Entry& entry : table)
    rules.push_back({entry.name, entry.takesValue});
  return rules;
}

// The entry of `table` named `name`, or null.
template <typename Entry, size_t N>
const Entry* FindOption(const Entry (&table)[N], const std::string& name) {
  for (const Entry& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace zvargs
