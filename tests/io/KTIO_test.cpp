// The blocking operations of the port interface, over a scripted port.
#include "io/KTIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/ScriptedPort.h"
#include "support/TimeScale.h"

namespace zorvane {
namespace {

using test::ScriptedPort;

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The stop byte is stored and counted, so "ab\n" gives 3, and the "cd" behind it is not part of
// the result.
TEST(KTIOTest, ReadUntilByteCountsTheStopByte) {
  ScriptedPort port;
  port.Open("x");
  port.Feed(Bytes("ab\ncd"));
  uint8_t buffer[16] = {};
  EXPECT_EQ(port.ReadUntilByte(buffer, 16, 1000, '\n'), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "ab\n");
}

// A full buffer ends the read as a normal result: 4 of the 6 bytes fed, not an error.
TEST(KTIOTest, ReadUntilByteStopsAtTheLengthWhenTheByteNeverComes) {
  ScriptedPort port;
  port.Open("x");
  port.Feed(Bytes("abcdef"));
  uint8_t buffer[4] = {};
  EXPECT_EQ(port.ReadUntilByte(buffer, 4, 1000, '\n'), 4);
}

// The port is never opened here. The result is 0, not the -1 that ReadFully gives for a read
// error.
TEST(KTIOTest, ReadUntilByteOnAClosedPortReadsNothing) {
  ScriptedPort port;
  uint8_t buffer[4];
  EXPECT_EQ(port.ReadUntilByte(buffer, 4, 1000, '\n'), 0);
}

TEST(KTIOTest, ReadUntilByteStopsAtTheDeadline) {
  ScriptedPort port;
  port.Open("x");
  port.SetReadWaitMs(50);
  port.Feed(Bytes("ab"));
  uint8_t buffer[16];
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.ReadUntilByte(buffer, 16, 0, '\n'), 2);  // limit 0: until the second changes
  // A call that starts just after the second changes runs for almost a whole one. The slack covers
  // the last 50 ms wait and a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::seconds(1) + test::Slack(std::chrono::milliseconds(500)));
}

struct PatternCase {
  std::string input;
  std::string pattern;
  // Counts everything read up to and including the pattern, or all the input when the pattern is
  // not there.
  int32_t expectedCount;
  bool expectedFound;
};

class ReadUntilPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(ReadUntilPatternTest, FindsThePattern) {
  const PatternCase& c = GetParam();
  ScriptedPort port;
  port.Open("x");
  port.Feed(Bytes(c.input));
  uint8_t buffer[32] = {};
  // Starts as the opposite of the expected answer, so the test passes only if the call sets it in
  // both outcomes.
  bool found = !c.expectedFound;
  const auto pattern = Bytes(c.pattern);
  // The buffer is longer than every input, so only the pattern or the deadline can end the read.
  EXPECT_EQ(port.ReadUntilPattern(buffer, 32, 0, pattern.data(),
                                  static_cast<int32_t>(pattern.size()), found),
            c.expectedCount);
  EXPECT_EQ(found, c.expectedFound);
}

// "OOK" and "OOOK!" hold a false start that overlaps the real match. In "OOOK!" the third O breaks
// the match of "OOK" but must still count as its second O; a matcher that started over from
// nothing there would miss the pattern, which ends at byte 4.
INSTANTIATE_TEST_SUITE_P(Cases, ReadUntilPatternTest,
                         ::testing::Values(PatternCase{"OOK", "OK", 3, true},
                                           PatternCase{"xxOKyy", "OK", 4, true},
                                           PatternCase{"OOOK!", "OOK", 4, true},
                                           PatternCase{"abc", "OK", 3, false}));

TEST(KTIOTest, ReadFullyCollectsAcrossReads) {
  ScriptedPort port;
  port.Open("x");
  port.Feed(Bytes("12"));
  port.Feed(Bytes("34"));
  uint8_t buffer[4] = {};
  EXPECT_EQ(port.ReadFully(buffer, 4, 1000), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "1234");
}

// A read error gives -1, which callers can tell from a short count.
TEST(KTIOTest, ReadFullyPassesAReadErrorBack) {
  ScriptedPort port;
  port.Open("x");
  port.SetReadBlocked(true);
  uint8_t buffer[4];
  EXPECT_EQ(port.ReadFully(buffer, 4, 1000), -1);
}

TEST(KTIOTest, WriteFullyReturnsTheShortCountAtTheDeadline) {
  ScriptedPort port;
  port.Open("x");
  // The port accepts no bytes but reports no error, so the call goes on until the deadline and
  // returns the 0 bytes written. A result of -1 is passed back instead.
  port.SetWriteResult(0);
  const std::vector<uint8_t> data(8, 1);
  EXPECT_EQ(port.WriteFully(data.data(), 8, 0), 0);
  port.SetWriteResult(-1);
  EXPECT_EQ(port.WriteFully(data.data(), 8, 0), -1);
}

TEST(KTIOTest, QueryOneByteReturnsTheAnswer) {
  ScriptedPort port;
  port.Open("x");
  port.Feed({0x99});  // stale input is discarded first
  // The answer is fed from inside the write, after the stale input was discarded. Fed before the
  // call, it would be thrown away together with 0x99.
  port.OnWrite([&](const std::vector<uint8_t>&) { port.Feed({0xC3}); });
  const uint8_t request[3] = {0x10, 0x04, 0x01};
  EXPECT_EQ(port.QueryOneByte(request, 3, 1000), 0xC3);
}

TEST(KTIOTest, QueryOneByteSendsAgainAfterEveryUnansweredWaitUntilTheDeadline) {
  ScriptedPort port;
  port.Open("x");
  port.SetReadWaitMs(250);  // each unanswered wait lasts a quarter second here
  const uint8_t request[3] = {0x10, 0x04, 0x01};
  EXPECT_EQ(port.QueryOneByte(request, 3, 1000), -1);  // limit: 1 whole second
  // Four waits of 250 ms fit in the one-second limit, and each is preceded by a write of the
  // request.
  EXPECT_GE(port.WriteCalls(), 4);
  const std::vector<uint8_t> written = port.Written();
  // Every send must be the whole three-byte request, never only the rest of one.
  ASSERT_EQ(written.size() % 3, 0u);
  for (size_t i = 0; i < written.size(); i += 3) {
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + i, written.begin() + i + 3),
              std::vector<uint8_t>(request, request + 3));
  }
}

// Two of three bytes written is a failure at once. Unlike a missing answer, it does not lead to
// another send, hence the single write call.
TEST(KTIOTest, QueryOneByteFailsOnAShortWrite) {
  ScriptedPort port;
  port.Open("x");
  port.SetWriteResult(2);
  const uint8_t request[3] = {0x10, 0x04, 0x01};
  EXPECT_EQ(port.QueryOneByte(request, 3, 1000), -1);
  EXPECT_EQ(port.WriteCalls(), 1);
}

// Without the discard the three-byte reply would be filled with "sta" from the old input.
TEST(KTIOTest, WriteThenReadDiscardsStaleInputAndReadsTheReply) {
  ScriptedPort port;
  port.Open("x");
  port.Feed(Bytes("stale"));
  port.OnWrite([&](const std::vector<uint8_t>&) { port.Feed(Bytes("OK!")); });
  const uint8_t request[1] = {'?'};
  uint8_t reply[3] = {};
  EXPECT_EQ(port.WriteThenRead(request, 1, reply, 3, 1000), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "OK!");
}

TEST(KTIOTest, OpenWithAWideNameOpensThePort) {
  ScriptedPort port;
  EXPECT_TRUE(port.Open(u"\u4E2D.bin"));
  EXPECT_TRUE(port.IsOpened());
}

}  // namespace
}  // namespace zorvane
