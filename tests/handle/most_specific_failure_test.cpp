// Which failure an open of several attempts reports: the failure on a device path resolved for
// the name, not the "not found" of a fallback that opened the name itself.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "handle/MostSpecificFailure.h"

namespace zorvane {
namespace {

struct Attempt {
  bool resolved;
  std::string text;
};

struct Case {
  const char* what;
  std::vector<Attempt> attempts;
  std::string reported;
};

TEST(MostSpecificFailure, TheResolvedPathsFailureOutlivesLaterFallbacks) {
  const std::string notFound = "CreateFile VID:0x0483,PID:0x5720: 2 File not found.";
  const std::string busy = "CreateFile \\\\?\\usb#vid_0483&pid_5720#1#{28d78fad}: 32 busy.";
  const std::string denied = "open /dev/usb/lp0: EACCES Permission denied";
  const std::vector<Case> cases = {
      {"nothing failed with a text", {}, ""},
      {"only fallbacks: the last one", {{false, "first"}, {false, notFound}}, notFound},
      {"resolved, then a fallback", {{false, notFound}, {true, busy}, {false, notFound}}, busy},
      {"the first resolved one wins", {{true, denied}, {true, busy}, {false, notFound}}, denied},
      {"a resolved attempt without a text leaves the last",
       {{false, notFound}, {true, ""}, {false, "later"}},
       "later"},
      {"empty fallbacks keep what came before", {{false, notFound}, {false, ""}}, notFound},
  };
  for (const Case& c : cases) {
    MostSpecificFailure failure;
    for (const Attempt& attempt : c.attempts)
      failure.Note(attempt.resolved, attempt.text);
    EXPECT_EQ(failure.Text(), c.reported) << c.what;
  }
}

}  // namespace
}  // namespace zorvane
