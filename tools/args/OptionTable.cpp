#include "OptionTable.h"

#include <getopt.h>

#include <cstring>

namespace zvargs {
namespace {

// getopt_long's value for the long option at `index` of the rules: above every character.
constexpr int kLongOptionBase = 256;

// The option part of an argument: "--name" of "--name=value".
std::string NamePart(const char* argument) {
  const char* equals = std::strchr(argument, '=');
  return equals == nullptr ? std::string(argument) : std::string(argument, equals);
}

}  // namespace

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
  // "-": non-options are returned in place (never moved behind the options); ":": a missing
  // value is told apart from an unknown option, and getopt_long prints nothing itself.
  std::string shortOptions = "-:";
  std::vector<option> longOptions;
  for (size_t i = 0; i < rules.size(); ++i) {
    const char* name = rules[i].name;
    const int has = rules[i].takesValue ? required_argument : no_argument;
    if (name[0] == '-' && name[1] == '-') {
      longOptions.push_back({name + 2, has, nullptr, kLongOptionBase + static_cast<int>(i)});
    } else {
      shortOptions += name[1];
      if (rules[i].takesValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long takes writable strings and a program name first.
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  storage.emplace_back("program");
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : storage)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  auto ruleOf = [&](int value) -> const OptionRule* {
    if (value >= kLongOptionBase) return &rules[static_cast<size_t>(value - kLongOptionBase)];
    for (const OptionRule& rule : rules) {
      if (rule.name[0] == '-' && rule.name[1] == value && rule.name[2] == '\0') return &rule;
    }
    return nullptr;
  };

  opterr = 0;
  optind = 0;  // starts a new scan (glibc and MinGW-w64 both reset on 0)
  for (;;) {
    const int at = optind == 0 ? 1 : optind;  // the argument this call looks at
    const int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    if (c == 1) {
      parsed.positional.emplace_back(optarg);
      continue;
    }
    const std::string given = at < argc ? NamePart(argv[static_cast<size_t>(at)]) : std::string();
    const OptionRule* rule = c == '?' || c == ':' ? ruleOf(optopt) : ruleOf(c);
    // An abbreviation, or a letter inside "-ox", is not the option's whole name.
    if (rule == nullptr || given != rule->name) {
      error = "unknown option '" + given + "'";
      return false;
    }
    // glibc answers a flag given a value with '?', MinGW-w64's getopt_long (BSD's) with ':'
    // as for a missing value: the rule says which it was.
    if (c == '?' || c == ':') {
      error = std::string(rule->name) + (rule->takesValue ? " needs a value" : " takes no value");
      return false;
    }
    parsed.options.push_back({rule->name, rule->takesValue && optarg != nullptr ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i)
    parsed.positional.emplace_back(argv[static_cast<size_t>(i)]);
  return true;
}

}  // namespace zvargs
