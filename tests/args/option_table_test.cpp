// The tools' shared option parser and number grammar (tools/args), on Linux (glibc's
// getopt_long) and under Wine (MinGW-w64's): both split a command line the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NumberText.h"
#include "OptionTable.h"
#include "support/NumberGrammarCases.h"

namespace zorvane::test {
namespace {

const std::vector<zvargs::OptionRule> kRules = {
    {"--port", true}, {"--text", true}, {"--cut", false}, {"--cut-all", false}, {"-o", true}};

// What a parse gave, in one line: the options as NAME=VALUE, the positional ones as [TEXT],
// or the error.
std::string Parsed(const std::vector<std::string>& arguments) {
  zvargs::ParsedCommandLine line;
  std::string error;
  if (!zvargs::ParseCommandLine(arguments, kRules, line, error)) return "error: " + error;
  std::string text;
  for (const zvargs::GivenOption& option : line.options)
    text += option.name + "=" + option.value + " ";
  for (const std::string& positional : line.positional)
    text += "[" + positional + "] ";
  return text;
}

TEST(OptionTableTest, SplitsEveryToolsArgumentsAlike) {
  const struct {
    std::vector<std::string> arguments;
    const char* parsed;
  } cases[] = {
      {{}, ""},
      {{"--port", "tcp:a", "--cut"}, "--port=tcp:a --cut= "},
      {{"--port=tcp:a=b", "--text="}, "--port=tcp:a=b --text= "},
      {{"--text", "a", "x", "--text", "b"}, "--text=a --text=b [x] "},  // order kept
      {{"--text", "--cut"}, "--text=--cut "},                           // a value may look like one
      {{"--text", "-"}, "--text=- "},
      {{"-", ""}, "[-] [] "},
      {{"-o", "out.png"}, "-o=out.png "},
      {{"--cut", "--", "--cut", "-o"}, "--cut= [--cut] [-o] "},
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--por", "x"}, "error: unknown option '--por'"},  // no abbreviations
      {{"--cut-a"}, "error: unknown option '--cut-a'"},
      {{"--cu"}, "error: unknown option '--cu'"},  // ambiguous too
      {{"-x"}, "error: unknown option '-x'"},
      {{"-ofile"}, "error: unknown option '-ofile'"},
      {{"--cut=1"}, "error: --cut takes no value"},
      {{"--cut-all=yes"}, "error: --cut-all takes no value"},
      {{"--port"}, "error: --port needs a value"},
      {{"--cut", "-o"}, "error: -o needs a value"},
  };
  for (int round = 0; round < 2; ++round) {  // a second parse starts afresh
    for (const auto& c : cases) {
      std::string line;
      for (const std::string& argument : c.arguments)
        line += "'" + argument + "' ";
      EXPECT_EQ(Parsed(c.arguments), c.parsed) << line;
    }
  }
}

TEST(OptionTableTest, TheNumberGrammar) {
  for (const NumberGrammarCase& c : NumberGrammarCases()) {
    uint64_t value = 12345;
    EXPECT_EQ(zvargs::ParseNumber(c.text, 1, 255, value), c.valid) << "'" << c.text << "'";
    EXPECT_EQ(value, c.valid ? c.value : 12345) << "'" << c.text << "'";
  }
  uint64_t value = 0;
  EXPECT_FALSE(zvargs::ParseNumber("0", 1, 255, value)) << "below the least";
  EXPECT_FALSE(zvargs::ParseNumber("256", 1, 255, value)) << "above the most";
  EXPECT_TRUE(zvargs::ParseNumber("18446744073709551615", 0, UINT64_MAX, value));
  EXPECT_EQ(value, UINT64_MAX);
  EXPECT_FALSE(zvargs::ParseNumber("18446744073709551616", 0, UINT64_MAX, value));
}

}  // namespace
}  // namespace zorvane::test
