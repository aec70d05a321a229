/*
 * Sorts a command's arguments into named options and positional ones against a table of rules, and
 * reads bounded numbers from option values. Parsing only records what was given; callers then ask
 * Has, Value and Count, and use Count to refuse repeats.
 */
#include "CommandLine.h"

namespace zvtool {

bool ParsedCommandLine::Has(const std::string& name) const {
  return Count(name) > 0;
}

std::string ParsedCommandLine::Value(const std::string& name) const {
  std::string value;
  for (const GivenOption& option : options) {
    if (option.name == name) value = option.value;
  }
  return value;
}

int ParsedCommandLine::Count(const std::string& name) const {
  int count = 0;
  for (const GivenOption& option : options) {
    if (option.name == name) ++count;
  }
  return count;
}

bool ParseCommandLine(const std::vector<std::string>& arguments,
                      const std::vector<OptionRule>& rules, ParsedCommandLine& parsed,
                      std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as positional even before "--"; after it, everything
    // does.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      parsed.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = argument.find('=');
    // Without '=', find gives npos and substr takes the whole argument as the name.
    const std::string name = argument.substr(0, equals);
    const OptionRule* rule = nullptr;
    for (const OptionRule& candidate : rules) {
      if (name == candidate.name) rule = &candidate;
    }
    if (rule == nullptr) {
      error = "unknown option '" + name + "'";
      return false;
    }
    GivenOption given{name, std::string()};
    if (!rule->takesValue) {
      if (equals != std::string::npos) {
        error = name + " takes no value";
        return false;
      }
    } else if (equals != std::string::npos) {
      given.value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, even if it starts with '-', and the
      // index moves past it so that it is not parsed again.
      given.value = arguments[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    parsed.options.push_back(std::move(given));
  }
  return true;
}

// Leaves `value` untouched on failure. Signs and spaces are refused because they are not digits,
// and a bare "0x" fails at the 'x' since it is read as decimal.
bool ParseNumber(const std::string& text, uint64_t min, uint64_t max, uint64_t& value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return false;
  const uint64_t base = hex ? 16 : 10;
  uint64_t result = 0;
  for (const char c : digits) {
    uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return false;
    }
    // Tests before multiplying, so the sum can neither pass `max` nor wrap. For "65536" with max
    // 65535, the result is 6553 before the last digit, and (65535 - 6) / 10 is 6552, so it is
    // refused.
    if (digit > max || result > (max - digit) / base) return false;
    result = result * base + digit;
  }
  if (result < min) return false;
  value = result;
  return true;
}

}  // namespace zvtool
