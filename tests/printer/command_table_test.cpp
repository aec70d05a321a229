// The checks that every command table runs on each of its cases.
#include <gtest/gtest.h>

#include "printer/CommandTable.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

TEST_P(CommandTableTest, SendsTheExactBytesThroughAMemoryBuffer) {
  MemoryBufferHandle memory;
  ASSERT_NE(memory.get(), nullptr);
  EXPECT_EQ(GetParam().call(memory.get()), 1);
  EXPECT_EQ(memory.Hex(), ToHex(FromHex(GetParam().hex)));
}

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
  EXPECT_EQ(GetParam().call(handle), 0);
  RB_Port_Close(handle);
}

TEST_P(CommandTableTest, FailsWhenThePortRefusesTheWrite) {
  ScriptedPort port;
  port.SetWriteResult(-1);
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetParam().call(handle), 0);
  RB_Port_Close(handle);
}

TEST_P(CommandTableTest, AClosedHandleSendsNothing) {
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(RB_Port_Close(handle), 1);
  EXPECT_EQ(GetParam().call(handle), 0);
  EXPECT_EQ(port.WriteCalls(), 0);
}

TEST_P(CommandTableTest, ANullHandleFails) {
  EXPECT_EQ(GetParam().call(nullptr), 0);
}

}  // namespace
}  // namespace zorvane::test
