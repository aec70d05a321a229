/*
 * Checks how a time-out of zero and a long one turn into the wait that Left reports.
 */
#include "io/RetryDeadline.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

TEST(RetryDeadline, ZeroMeansNoLimitOrOnlyWhatIsDoneAtOnce) {
  uint32_t wait = 12345;
  EXPECT_TRUE(RetryDeadline(0, RetryDeadline::Zero::kNoLimit).Left(&wait));
  EXPECT_EQ(wait, 0u);  // 0: the wait has no limit
  // Set again, so the check after the refusal shows that Left did not write.
  wait = 12345;
  EXPECT_FALSE(RetryDeadline(0, RetryDeadline::Zero::kAtOnce).Left(&wait));
  EXPECT_EQ(wait, 12345u);
}

TEST(RetryDeadline, AnOpenTimeOutLeavesAtMostItsWholeLength) {
  for (const auto zero : {RetryDeadline::Zero::kNoLimit, RetryDeadline::Zero::kAtOnce}) {
    uint32_t wait = 0;
    ASSERT_TRUE(RetryDeadline(3600000, zero).Left(&wait));
    // Above zero, because 0 would read as no limit.
    EXPECT_GT(wait, 0u);
    EXPECT_LE(wait, 3600000u);
  }
}

}  // namespace
}  // namespace zorvane
