// Options out of their range are refused with the usage text and exit status 2; the bounds
// themselves are taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace zorvane
