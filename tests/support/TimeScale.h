// Upper bounds on wall-clock time, for the tests whose rule is a time: a limit that is kept, a
// cancel or a close that ends a wait promptly. Such a bound is the rule's own time plus a slack
// for a busy machine; the slack is multiplied by ZORVANE_TEST_TIME_SCALE (default 1), so that
// a slow machine (an emulator, a loaded runner, a heavier sanitizer) can widen every slack at
// once without touching the rules. Header-only: the Qt tests and the Windows build use it too.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace zorvane::test {

// The factor from ZORVANE_TEST_TIME_SCALE: a number of at least 1, or 1 when the variable is
// unset or empty. Any other value fails the calling test (and 1 is used), so that a mistyped
// setting is seen rather than ignored.
inline double TimeScale() {
  const char* text = std::getenv("ZORVANE_TEST_TIME_SCALE");
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  const double scale = std::strtod(text, &end);
  if (*end != '\0' || !(scale >= 1.0) || scale > 1000.0) {
    ADD_FAILURE() << "ZORVANE_TEST_TIME_SCALE=\"" << text
                  << "\" is not a factor from 1 to 1000; the slacks stay unscaled";
    return 1.0;
  }
  return scale;
}

// A slack in seconds, scaled: `EXPECT_LE(took, 1.0 + SlackSeconds(0.6))` for a 1 s rule.
inline double SlackSeconds(double seconds) {
  return seconds * TimeScale();
}

// The same for a duration: `EXPECT_LT(elapsed, Slack(std::chrono::milliseconds(100)))`.
inline std::chrono::milliseconds Slack(std::chrono::milliseconds slack) {
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
      static_cast<double>(slack.count()) * TimeScale()));
}

// The same in milliseconds as a number, for QElapsedTimer::elapsed() and the like.
inline long long SlackMs(long long milliseconds) {
  return static_cast<long long>(static_cast<double>(milliseconds) * TimeScale());
}

}  // namespace zorvane::test
