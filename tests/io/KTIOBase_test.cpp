/*
 * Tests the behaviour that ports share, using a scripted port whose input is fed by the test and
 * whose writes are recorded. State flags decide whether a read or write gets as far as the
 * transport. Around the transport sit the write filter and the callbacks, which report in terms of
 * the caller's own buffer and length. Closing and opening again are checked for running their
 * steps once and for resetting the flags.
 */
#include "io/KTIOBase.h"

#include <gtest/gtest.h>

#include "io/KTFilter.h"
#include "support/Hex.h"
#include "support/ScriptedPort.h"

namespace zorvane {
namespace {

using test::FromHex;
using test::ScriptedPort;

// The callbacks are plain function pointers, so the log itself travels as the context argument.
// The data is that of the last call only, as each one replaces it.
struct CallbackLog {
  std::vector<uint8_t> data;
  int calls = 0;
  int32_t lastCount = 0;
  const uint8_t* lastPointer = nullptr;

  static void Record(const uint8_t* bytes, int32_t count, void* context) {
    auto* log = static_cast<CallbackLog*>(context);
    log->calls++;
    log->lastCount = count;
    // Kept only to compare addresses. The buffer belongs to the caller and may be gone once the
    // callback has returned.
    log->lastPointer = bytes;
    log->data.assign(bytes, bytes + count);
  }
};

enum class Flag { kNone, kClosed, kError, kReadBlocked, kWriteBlocked, kReadCancel, kWriteCancel };

// Closed and error refuse both directions. The blocked and cancel flags refuse only the direction
// they name.
struct RefusalCase {
  Flag flag;
  bool readRefused;
  bool writeRefused;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, ReadAndWriteRefuseWithoutCallingTheTransport) {
  ScriptedPort port;
  // Every case starts from an open port with three bytes waiting, so a refusal can only come from
  // the flag set in the switch.
  port.Open("x");
  port.Feed({1, 2, 3});
  switch (GetParam().flag) {
    case Flag::kNone:
      break;
    case Flag::kClosed:
      port.SetOpened(false);
      break;
    case Flag::kError:
      port.SetError(true);
      break;
    case Flag::kReadBlocked:
      port.SetReadBlocked(true);
      break;
    case Flag::kWriteBlocked:
      port.SetWriteBlocked(true);
      break;
    case Flag::kReadCancel:
      port.SetReadCancel(true);
      break;
    case Flag::kWriteCancel:
      port.SetWriteCancel(true);
      break;
  }
  uint8_t buffer[3];
  EXPECT_EQ(port.Read(buffer, 3, 0), GetParam().readRefused ? -1 : 3);
  const uint8_t data[2] = {9, 8};
  EXPECT_EQ(port.Write(data, 2, 0), GetParam().writeRefused ? -1 : 2);
  // A refused write must stop before the transport, not merely return -1.
  EXPECT_EQ(port.WriteCalls(), GetParam().writeRefused ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(StateFlags, RefusalTest,
                         ::testing::Values(RefusalCase{Flag::kNone, false, false},
                                           RefusalCase{Flag::kClosed, true, true},
                                           RefusalCase{Flag::kError, true, true},
                                           RefusalCase{Flag::kReadBlocked, true, false},
                                           RefusalCase{Flag::kWriteBlocked, false, true},
                                           RefusalCase{Flag::kReadCancel, true, false},
                                           RefusalCase{Flag::kWriteCancel, false, true}));

TEST(KTIOBaseTest, ReceivedCallbackSeesEachChunkRead) {
  ScriptedPort port;
  port.Open("x");
  CallbackLog log;
  port.SetReceivedCallback(&CallbackLog::Record, &log);
  port.Feed({0x41, 0x42});
  uint8_t buffer[8];
  EXPECT_EQ(port.Read(buffer, 8, 0), 2);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.data, (std::vector<uint8_t>{0x41, 0x42}));
  EXPECT_EQ(port.Read(buffer, 8, 0), 0);  // nothing came: no callback
  EXPECT_EQ(log.calls, 1);
}

TEST(KTIOBaseTest, AlignmentFilterPadsTheWriteButReportsTheCallersLength) {
  ScriptedPort port;
  port.Open("x");
  KTFilter_ByteAlignment filter;
  filter.SetAlignment(64);
  port.SetWriteFilter(&filter);
  CallbackLog log;
  port.SetWrittenCallback(&CallbackLog::Record, &log);

  const std::vector<uint8_t> data = FromHex("01 02 03 04 05 06 07 08 09 0A");
  // The filter makes 64 bytes out of these 10 and the transport takes all 64, yet the caller is
  // told 10.
  EXPECT_EQ(port.Write(data.data(), 10, 0), 10);

  std::vector<uint8_t> expected = data;
  // No pad byte was set, so the 54 added bytes are zero by default.
  expected.resize(64, 0x00);
  EXPECT_EQ(port.Written(), expected);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.lastCount, 10);
  EXPECT_EQ(log.lastPointer, data.data());  // the caller's buffer, not the padded copy
}

TEST(KTIOBaseTest, FilteredWriteOfNothingReturnsZeroWithoutCallback) {
  ScriptedPort port;
  port.Open("x");
  KTFilter_ByteAlignment filter;
  filter.SetAlignment(64);
  port.SetWriteFilter(&filter);
  CallbackLog log;
  port.SetWrittenCallback(&CallbackLog::Record, &log);
  const uint8_t data[1] = {1};
  // The filter gives no buffer for length 0, and the port has to treat that as nothing to send,
  // not as a failure.
  EXPECT_EQ(port.Write(data, 0, 0), 0);
  EXPECT_EQ(port.WriteCalls(), 0);
  EXPECT_EQ(log.calls, 0);
}

struct ShortWriteCase {
  // The count the scripted transport claims to have written of the 64 padded bytes.
  int32_t transportResult;
  int32_t expected;
};

class FilteredShortWriteTest : public ::testing::TestWithParam<ShortWriteCase> {};

TEST_P(FilteredShortWriteTest, ReportsTheSmallerOfWrittenAndRequested) {
  ScriptedPort port;
  port.Open("x");
  KTFilter_ByteAlignment filter;
  filter.SetAlignment(64);
  port.SetWriteFilter(&filter);
  port.SetWriteResult(GetParam().transportResult);
  const std::vector<uint8_t> data(10, 0x55);
  EXPECT_EQ(port.Write(data.data(), 10, 0), GetParam().expected);
}

// The caller asked for 10: 63 sent is cut to 10, 7 stays 7, and 0 stays 0. The error -1 is also
// the smaller number and passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Results, FilteredShortWriteTest,
                         ::testing::Values(ShortWriteCase{63, 10}, ShortWriteCase{7, 7},
                                           ShortWriteCase{0, 0}, ShortWriteCase{-1, -1}));

TEST(KTIOBaseTest, WriteWithNullDataFails) {
  ScriptedPort port;
  port.Open("x");
  EXPECT_EQ(port.Write(nullptr, 4, 0), -1);
  EXPECT_EQ(port.Write(nullptr, -1, 0), -1);
  EXPECT_EQ(port.WriteCalls(), 0);
}

// Closes the port again from inside its own closed callback. Without a guard in Close, the two
// would call each other without end.
struct CloseCounter {
  KTIOBase* port = nullptr;
  int calls = 0;
  static void Closed(void* context) {
    auto* counter = static_cast<CloseCounter*>(context);
    counter->calls++;
    counter->port->Close();  // a nested close returns at once
  }
};

TEST(KTIOBaseTest, CloseRunsOncePerOpenAndToleratesNesting) {
  ScriptedPort port;
  // Sets only the port pointer. The call count keeps its default of 0.
  CloseCounter counter{&port};
  port.SetClosedCallback(&CloseCounter::Closed, &counter);

  port.Close();  // not open: nothing happens
  EXPECT_EQ(counter.calls, 0);
  EXPECT_EQ(port.DoCloseCalls(), 0);

  port.Open("x");
  port.Close();
  // The second close finds the port already closed, so the callback and the transport's close each
  // stay at one call.
  port.Close();
  EXPECT_FALSE(port.IsOpened());
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(port.DoCloseCalls(), 1);

  port.Open("x");  // a port can be opened again
  port.Close();
  EXPECT_EQ(counter.calls, 2);
}

TEST(KTIOBaseTest, OpenResetsEveryStateFlag) {
  ScriptedPort port;
  port.SetError(true);
  port.SetReadBlocked(true);
  port.SetWriteCancel(true);
  // The qualified name skips any override in the scripted port and runs the base Open itself. It
  // returns false, having no device to open, but must still clear the flags set above.
  EXPECT_FALSE(port.KTIOBase::Open("x"));
  EXPECT_FALSE(port.IsError());
  EXPECT_FALSE(port.IsReadBlocked());
  EXPECT_FALSE(port.IsWriteCancel());
}

}  // namespace
}  // namespace zorvane
