// Options out of their range are refused with the usage text and exit status 2; the bounds
// themselves are taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SimOptions.h"
#include "support/NumberGrammarCases.h"
#include "support/SimProcess.h"

namespace zorvane {
namespace {

using test::SimProcess;

// Starts the simulator with command-line values on either side of their limits and checks whether
// it comes up. The parameter is a complete argument list, so a new refusal case is one more vector
// in the instantiation below, while accepted bounds have a test of their own.
class RefusedOptionTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RefusedOptionTest, ExitsWithTheUsage) {
  test::SimSetup setup;
  setup.readyTimeoutMs = 3000;
  SimProcess sim(GetParam(), setup);
  // Not becoming ready could also mean a crash or a hang; exit status 2 together with the usage
  // text pins it to a refused option.
  EXPECT_FALSE(sim.Ready());
  EXPECT_EQ(sim.Stop(), 2);
  EXPECT_NE(sim.Log().find("usage: zorvane-sim"), std::string::npos) << sim.Log();
}

// Several values lie one step outside a bound, such as 49 and 4000001 for --baud; others have the
// wrong number of parts or unreadable digits.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, RefusedOptionTest,
    testing::Values(
        std::vector<std::string>{"--flash-pattern", "99999999999999"},
        std::vector<std::string>{"--flash-pattern", "67108865"},
        std::vector<std::string>{"--baud", "0"}, std::vector<std::string>{"--baud", "49"},
        std::vector<std::string>{"--baud", "4000001"}, std::vector<std::string>{"--baud", "-9600"},
        std::vector<std::string>{"--report-level", "65536"},
        std::vector<std::string>{"--rt-status", "1,2,3,256"},
        std::vector<std::string>{"--rt-status", "-1,2,3,4"},
        std::vector<std::string>{"--rt-status", "1,2,3"},
        std::vector<std::string>{"--rt-status", "1,2,3,4,5"},
        std::vector<std::string>{"--status-interval", "0"},
        std::vector<std::string>{"--delay-replies", "3600001"},
        std::vector<std::string>{"--error-bits", "256"}, std::vector<std::string>{"--tcp", "65536"},
        std::vector<std::string>{"--udp", "x"}, std::vector<std::string>{"--mac", "00:11:22:33:44"},
        std::vector<std::string>{"--mac", "00:11:22:33:44:GG"},
        std::vector<std::string>{"--bind", "256.0.0.1"},
        std::vector<std::string>{"--ip", "1.2.3"}));

TEST(OptionRangeTest, TakesTheBounds) {
  SimProcess sim({"--baud", "4000000", "--report-level", "65535", "--rt-status", "0,255,0x12,18",
                  "--flash-pattern", "67108864", "--status-interval", "3600000"});
  EXPECT_TRUE(sim.Ready()) << sim.Log();
  EXPECT_EQ(sim.Stop(), 0);
  // One run takes a single --baud, so the lower bound needs a second process.
  SimProcess slow({"--baud", "50"});
  EXPECT_TRUE(slow.Ready()) << slow.Log();
}

// The simulator's numbers follow the tools' one grammar (no octal: 08 is eight), through its
// own option table.
TEST(SimOptionsTest, NumbersFollowTheSharedGrammar) {
  for (const test::NumberGrammarCase& c : test::NumberGrammarCases()) {
    SCOPED_TRACE(std::string("--error-bits '") + c.text + "'");
    sim::SimOptions options;
    std::string error;
    const sim::SimParse result =
        sim::ParseSimOptions({"--tcp", "0", "--error-bits", c.text}, options, error);
    if (c.valid) {
      ASSERT_EQ(result, sim::SimParse::kRun) << error;
      EXPECT_EQ(options.status.errorBits, c.value);
    } else {
      EXPECT_EQ(result, sim::SimParse::kUsageError);
      EXPECT_NE(error.find("--error-bits"), std::string::npos) << error;
    }
  }
}

TEST(SimOptionsTest, TheTableFillsTheSettings) {
  sim::SimOptions options;
  std::string error;
  ASSERT_EQ(sim::ParseSimOptions({"--link", "/tmp/p", "--report-level=08", "--usb-vid", "010",
                                  "--usb-fixture", "/tmp/u", "--name=Counter 2", "--rt-status",
                                  "0x16,018,0,255", "--drop-replies", "0.25", "--once"},
                                 options, error),
            sim::SimParse::kRun)
      << error;
  EXPECT_EQ(options.linkPath, "/tmp/p");
  EXPECT_EQ(options.status.reportLevel, 8);
  EXPECT_EQ(options.usb.vid, 10u);
  EXPECT_EQ(options.usb.root, "/tmp/u");
  EXPECT_FALSE(options.serial.checkLineSpeed);  // a USB printer has no line rate
  EXPECT_TRUE(options.serial.exitWhenHostCloses);
  EXPECT_EQ(options.network.identity.name, "Counter 2");
  const uint8_t expected[4] = {0x16, 18, 0, 255};
  EXPECT_TRUE(std::equal(expected, expected + 4, options.status.realTimeStatus));
  EXPECT_DOUBLE_EQ(options.faults.dropReplies, 0.25);
}

TEST(SimOptionsTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    sim::SimParse result;
    const char* error;
  } cases[] = {
      {{}, sim::SimParse::kUsageError, "give --link PATH or a network listener"},
      {{"--tcp", "0", "--bogus"}, sim::SimParse::kUsageError, "unknown option '--bogus'"},
      {{"--tcp", "0", "--lin", "x"}, sim::SimParse::kUsageError, "unknown option '--lin'"},
      {{"--tcp"}, sim::SimParse::kUsageError, "--tcp needs a value"},
      {{"--tcp", "0", "--once=1"}, sim::SimParse::kUsageError, "--once takes no value"},
      {{"--tcp", "0", "stray"}, sim::SimParse::kUsageError, "unexpected argument 'stray'"},
      {{"--tcp", "70000"},
       sim::SimParse::kUsageError,
       "--tcp takes a value of 0..65535, not 70000"},
      {{"--tcp", "0", "--usb-fixture", "/tmp/u"}, sim::SimParse::kUsageError, "needs --link PATH"},
      {{"--tcp", "0", "--usb-pid", "0x10000"},
       sim::SimParse::kUsageError,
       "bad value for --usb-pid"},
      {{"--tcp", "0", "--drop-replies", "1.5"}, sim::SimParse::kUsageError, "bad share"},
      {{"--tcp", "70000", "-h"}, sim::SimParse::kHelp, ""},
      {{"--tcp", "0", "--", "--help"}, sim::SimParse::kUsageError, "unexpected argument '--help'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    sim::SimOptions options;
    std::string error;
    EXPECT_EQ(sim::ParseSimOptions(c.arguments, options, error), c.result);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(SimOptionsTest, HelpKeepsItsSectionsApart) {
  const std::string help = sim::SimUsageText();
  for (const char* heading : {"\nNetwork:\n", "\nSerial line:\n", "\nPreviews:\n", "\nFirmware:\n",
                              "\nStatus:\n", "\nFaults (reproducible):\n", "\nUSB printer"}) {
    EXPECT_NE(help.find(heading), std::string::npos) << heading;
  }
}

}  // namespace
}  // namespace zorvane
