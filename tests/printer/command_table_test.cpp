// The checks that every command table runs on each of its cases.
#include <gtest/gtest.h>

#include "printer/CommandTable.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

// Both sides pass through the hex helpers, so the spacing used in a table's text does not matter.
TEST_P(CommandTableTest, SendsTheExactBytesThroughAMemoryBuffer) {
  MemoryBufferHandle memory;
  ASSERT_NE(memory.get(), nullptr);
  EXPECT_EQ(GetParam().call(memory.get()), 1);
  EXPECT_EQ(memory.Hex(), ToHex(FromHex(GetParam().hex)));
}

// The write count matters as well as the bytes: a command split over two writes would give the
// same bytes but fail here.
TEST_P(CommandTableTest, WritesEachCommandWithOneCall) {
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetParam().call(handle), 1);
  EXPECT_EQ(port.WriteCalls(), GetParam().writes);
  EXPECT_EQ(ToHex(port.Written()), ToHex(FromHex(GetParam().hex)));
  RB_Port_Close(handle);
}

TEST_P(CommandTableTest, FailsWhenAWriteIsShort) {
  const auto perWrite = static_cast<int32_t>(FromHex(GetParam().hex).size()) / GetParam().writes;
  ASSERT_GT(perWrite, 0);
  ScriptedPort port;
  port.SetWriteResult(perWrite - 1);
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(GetParam().call(handle), RB_ERROR_WRITE_FAILED);
  RB_Port_Close(handle);
}

TEST_P(CommandTableTest, FailsWhenThePortRefusesTheWrite) {
  ScriptedPort port;
  port.SetWriteResult(-1);
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(GetParam().call(handle), RB_ERROR_WRITE_FAILED);
  RB_Port_Close(handle);
}

TEST_P(CommandTableTest, AClosedHandleSendsNothing) {
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(RB_Port_Close(handle), 1);
  EXPECT_FAILS_WITH_REASON(GetParam().call(handle), RB_ERROR_BAD_HANDLE);
  EXPECT_EQ(port.WriteCalls(), 0);
}

// A buffer one byte short of the command, pre-filled so that even a one-byte command misses.
TEST_P(CommandTableTest, AFullMemoryBufferFailsAndSaysSo) {
  const auto size = static_cast<int32_t>(FromHex(GetParam().hex).size());
  MemoryBufferHandle memory(size);
  ASSERT_NE(memory.get(), nullptr);
  // This byte uses up one of the `size` places, leaving the command one too few.
  ASSERT_EQ(RB_Port_Write(memory.get(), "x", 1, 0), 1);
  const int result = GetParam().call(memory.get());
  // The error text is copied right after the call, before another library call could replace it.
  const std::string text = RB_Library_GetLastErrorText();
  EXPECT_EQ(result, 0);
  EXPECT_NE(text.find("memory buffer full"), std::string::npos) << text;
}

TEST_P(CommandTableTest, ANullHandleFails) {
  EXPECT_FAILS_WITH_REASON(GetParam().call(nullptr), RB_ERROR_BAD_HANDLE);
}

}  // namespace
}  // namespace zorvane::test
