// zorvane reads its numbers in the tools' one grammar, through its real command line: each text
// of the shared table as the line count of --feed, with the feed command it sends.
#include <gtest/gtest.h>

#include <string>

#include "ToolProcess.h"
#include "support/NumberGrammarCases.h"

namespace zorvane::test {
namespace {

TEST(ToolNumberGrammarTest, FeedTakesEveryNumberOfTheTable) {
  for (const NumberGrammarCase& c : NumberGrammarCases()) {
    SCOPED_TRACE(std::string("--feed '") + c.text + "'");
    const ToolResult result = RunTool({"print", "--port", "-", "--feed", c.text});
    if (c.valid) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, std::string("\x1B\x64") + static_cast<char>(c.value));
    } else {
      EXPECT_EQ(result.status, 2);
      EXPECT_NE(result.err.find(std::string("--feed: '") + c.text + "' is not a number"),
                std::string::npos)
          << result.err;
      EXPECT_EQ(result.out, "");
    }
  }
}

}  // namespace
}  // namespace zorvane::test
