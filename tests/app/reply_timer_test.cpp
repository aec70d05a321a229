// The adaptive reply time-out: the ceiling until a reply was measured, then the smoothed reply
// time and four deviations within the floor and the ceiling, doubled after silence, kept long
// after a retried request, and the wire time on top.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ReplyTimer.h"

namespace {

struct Step {
  enum Kind { kReply, kRetriedReply, kSilence } kind;
  int64_t elapsedMs;
};

TEST(ReplyTimerTest, TimeOutsAfterEachStep) {
  const struct {
    const char* name;
    bool adaptive;
    std::vector<Step> steps;
    uint32_t wireMs;
    uint32_t expected;
  } cases[] = {
      {"fixed: always the ceiling", false, {{Step::kReply, 5}, {Step::kReply, 5}}, 0, 1100},
      {"nothing measured yet: the ceiling", true, {}, 0, 1100},
      {"fast replies: the floor", true, {{Step::kReply, 5}, {Step::kReply, 6}}, 0, 100},
      {"slow replies: above the floor", true, {{Step::kReply, 300}, {Step::kReply, 300}}, 0, 750},
      {"very slow replies: the ceiling", true, {{Step::kReply, 2000}}, 0, 1100},
      {"silence doubles", true, {{Step::kReply, 5}, {Step::kSilence, 0}}, 0, 200},
      {"silence again reaches the ceiling",
       true,
       {{Step::kReply, 5},
        {Step::kSilence, 0},
        {Step::kSilence, 0},
        {Step::kSilence, 0},
        {Step::kSilence, 0}},
       0,
       1100},
      {"a retried reply keeps the longer time-out",
       true,
       {{Step::kReply, 5}, {Step::kSilence, 0}, {Step::kRetriedReply, 150}},
       0,
       200},
      {"a first-attempt reply ends the back-off",
       true,
       {{Step::kReply, 5}, {Step::kSilence, 0}, {Step::kReply, 5}},
       0,
       100},
      {"the wire time comes on top", true, {{Step::kReply, 45}, {Step::kReply, 45}}, 40, 140},
      {"a long request gets its wire time even past the ceiling",
       true,
       {{Step::kReply, 5}},
       3000,
       3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyTimer timer(c.adaptive, 1100);
    for (const Step& step : c.steps) {
      if (step.kind == Step::kSilence) {
        timer.timedOut();
      } else {
        timer.replied(step.elapsedMs, c.wireMs, step.kind == Step::kRetriedReply);
      }
    }
    EXPECT_EQ(timer.timeoutMs(c.wireMs), c.expected);
  }
}

TEST(ReplyTimerTest, WireTime) {
  EXPECT_EQ(WireMs(268, 115200), 24u);
  EXPECT_EQ(WireMs(100, 9600), 105u);
  EXPECT_EQ(WireMs(1000, 0), 0u);  // no rate known: no wire time
}

}  // namespace
