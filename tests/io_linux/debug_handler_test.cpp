// A program's debug handler receives the library's diagnostic lines (here those of an open that
// fails), may call the library from inside, and is not called once it was replaced.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

struct Received {
  std::mutex mutex;
  std::vector<std::string> lines;
  bool calledTheLibrary = false;
};

void RB_CALL Collect(const char* line, void* user) {
  auto* received = static_cast<Received*>(user);
  const std::string version = RB_Library_Version();  // a handler may call the library
  std::lock_guard<std::mutex> lock(received->mutex);
  received->lines.emplace_back(line);
  received->calledTheLibrary = received->calledTheLibrary || !version.empty();
}

bool AnyContains(Received& received, const std::string& part) {
  std::lock_guard<std::mutex> lock(received.mutex);
  for (const std::string& line : received.lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

class DebugHandler : public ::testing::Test {
 protected:
  void TearDown() override {
    RB_Library_SetDebugHandler(nullptr, nullptr);
    background::WaitIdle();
  }
};

TEST_F(DebugHandler, ReceivesTheLinesOfAFailingOpen) {
  Received received;
  ASSERT_EQ(RB_Library_SetDebugHandler(Collect, &received), 1);
  EXPECT_EQ(RB_Port_OpenCom("/dev/zorvane-no-such-tty", 9600, 8, 0, 0, 0, 0), nullptr);
  background::WaitIdle();
  EXPECT_TRUE(AnyContains(received, "open /dev/zorvane-no-such-tty: ENOENT"));
  EXPECT_TRUE(received.calledTheLibrary);
  {
    std::lock_guard<std::mutex> lock(received.mutex);
    for (const std::string& line : received.lines) {
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.back(), '\n') << "each line brings its own end: " << line;
    }
  }

  // Once the default is back, the handler hears nothing more.
  ASSERT_EQ(RB_Library_SetDebugHandler(nullptr, nullptr), 1);
  const size_t before = received.lines.size();
  EXPECT_EQ(RB_Port_OpenCom("/dev/zorvane-other-missing-tty", 9600, 8, 0, 0, 0, 0), nullptr);
  background::WaitIdle();
  EXPECT_EQ(received.lines.size(), before);
  EXPECT_FALSE(AnyContains(received, "zorvane-other-missing-tty"));
}

Received* gReplacedBy = nullptr;

// A handler that hands the channel to another handler from inside its own call.
void RB_CALL ReplaceItself(const char* /*line*/, void* /*user*/) {
  RB_Library_SetDebugHandler(Collect, gReplacedBy);
}

TEST_F(DebugHandler, AHandlerMayReplaceItselfAndLinesFromManyThreadsArrive) {
  Received next;
  gReplacedBy = &next;
  ASSERT_EQ(RB_Library_SetDebugHandler(ReplaceItself, nullptr), 1);
  EXPECT_EQ(RB_Port_OpenCom("/dev/zorvane-no-such-tty", 9600, 8, 0, 0, 0, 0), nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i] {
      const std::string name = "/dev/zorvane-missing-" + std::to_string(i);
      EXPECT_EQ(RB_Port_OpenLpt(name.c_str()), nullptr);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  background::WaitIdle();
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(AnyContains(next, "/dev/zorvane-missing-" + std::to_string(i))) << i;
}

}  // namespace
}  // namespace zorvane
