/*
 * Feeds raw keep-alive requests, one switch and three numbers, to ReadKeepAliveValues and checks
 * both forms of the result: the milliseconds unchanged, and whole seconds and a probe count
 * brought into range.
 */
#include "io/KeepAliveValues.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

struct KeepAliveCase {
  uint32_t on, idleMs, intervalMs, count;
  bool expectedOn;
  int idleSeconds, intervalSeconds, probes;
};

class KeepAliveValuesTest : public ::testing::TestWithParam<KeepAliveCase> {};

TEST_P(KeepAliveValuesTest, RoundsUpToWholeSecondsWithinTheOptionRanges) {
  const KeepAliveCase& c = GetParam();
  const KeepAliveValues values = ReadKeepAliveValues(c.on, c.idleMs, c.intervalMs, c.count);
  EXPECT_EQ(values.on, c.expectedOn);
  EXPECT_EQ(values.idleMs, c.idleMs);  // as given, for systems that take milliseconds
  EXPECT_EQ(values.intervalMs, c.intervalMs);
  EXPECT_EQ(values.idleSeconds, c.idleSeconds);
  EXPECT_EQ(values.intervalSeconds, c.intervalSeconds);
  EXPECT_EQ(values.probes, c.probes);
}

// 6001 ms becomes 7 s and 1999 ms becomes 2 s: a part of a second counts as a whole one. Zeros
// rise to 1, 40000 s is cut to 32767 and 200 probes to 127. The times are converted even when the
// switch is off.
INSTANTIATE_TEST_SUITE_P(
    Requests, KeepAliveValuesTest,
    ::testing::Values(KeepAliveCase{1, 6000, 2000, 3, true, 6, 2, 3},
                      KeepAliveCase{1, 6001, 1999, 3, true, 7, 2, 3},
                      KeepAliveCase{1, 0, 0, 0, true, 1, 1, 1},
                      KeepAliveCase{1, 1, 999, 200, true, 1, 1, 127},
                      KeepAliveCase{1, 40000000, 32767000, 127, true, 32767, 32767, 127},
                      KeepAliveCase{0x100, 6000, 2000, 3, false, 6, 2, 3},  // only the low byte
                      KeepAliveCase{0, 6000, 2000, 3, false, 6, 2, 3}));

}  // namespace
}  // namespace zorvane
