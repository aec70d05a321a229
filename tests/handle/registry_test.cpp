/*
 * Checks the table behind the exported handles: how many can be open, when a value stops working
 * and how long the object behind it lives. Opening a port registers it and yields a value, which
 * each export looks up again on every call. Closing removes the registration at once, while a
 * HandleRef taken earlier keeps the object alive. The registry is one shared instance, so each
 * test has to close what it opens.
 */
#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/EventRecorder.h"
#include "support/TempDir.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

TEST(RegistryTest, AtMostOneHundredHandlesAreOpen) {
  // A handle left open by an earlier test would use up part of the limit and make the loop fail
  // early.
  ASSERT_EQ(KTHandleRegistry::Instance().Count(), 0);
  std::vector<RB_HANDLE> handles;
  for (int i = 0; i < 100; ++i) {
    handles.push_back(RB_Port_OpenMemoryBuffer(4));
    ASSERT_NE(handles.back(), nullptr) << i;
  }
  EXPECT_EQ(RB_Port_OpenMemoryBuffer(4), nullptr);
  EXPECT_STREQ(RB_Library_GetLastErrorText(), "too many open handles (at most 100)");

  test::TempDir dir;
  test::EventRecorder recorder;
  const std::string path = dir.File("101st.bin");
  // The path is valid, so this open fails only for lack of a slot, and still announces the failure
  // with the file's name.
  EXPECT_EQ(RB_Port_OpenFile(path.c_str()), nullptr);  // the file port is closed again
  EXPECT_STREQ(RB_Library_GetLastErrorText(), "too many open handles (at most 100)");
  ASSERT_TRUE(recorder.WaitFor("openFailed"));
  EXPECT_EQ(recorder.Events("openFailed")[0].name, path);

  EXPECT_EQ(RB_Port_Close(handles[42]), 1);
  RB_HANDLE again = RB_Port_OpenMemoryBuffer(4);
  ASSERT_NE(again, nullptr);
  // If the value came back, a caller still holding the old handle would reach the new port.
  EXPECT_NE(again, handles[42]);  // the slot is reused, the value is not
  EXPECT_EQ(RB_Port_IsOpened(handles[42]), 0);
  // With the closed value replaced, the loop below closes 100 live handles and each close must
  // return 1.
  handles[42] = again;

  for (RB_HANDLE h : handles)
    EXPECT_EQ(RB_Port_Close(h), 1);
  background::WaitIdle();
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
}

TEST(RegistryTest, AReferenceKeepsAClosedHandleAliveUntilReleased) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(4);
  ASSERT_NE(h, nullptr);
  {
    HandleRef ref(h);
    ASSERT_TRUE(ref);
    // Close succeeds without waiting for the reference, which this same thread holds.
    EXPECT_EQ(RB_Port_Close(h), 1);
    // The registration is gone but this reference still holds the object.
    EXPECT_FALSE(ref->IsActivePortOpen());
    EXPECT_EQ(RB_Port_Write(h, "x", 1, 0), -1);
  }
  EXPECT_EQ(RB_Port_IsOpened(h), 0);
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
}

TEST(RegistryTest, UnknownValuesAreRejected) {
  auto& registry = KTHandleRegistry::Instance();
  EXPECT_EQ(registry.Acquire(nullptr), nullptr);
  EXPECT_EQ(registry.Acquire(reinterpret_cast<RB_HANDLE>(uintptr_t{0x7F})), nullptr);
  EXPECT_EQ(registry.Acquire(reinterpret_cast<RB_HANDLE>(uintptr_t{0x1234500})), nullptr);
  // Release returns nothing, so the check is that an unknown value is ignored without a crash.
  registry.Release(reinterpret_cast<RB_HANDLE>(uintptr_t{0x1234500}));  // harmless
  EXPECT_EQ(registry.Register(nullptr), nullptr);
}

}  // namespace
}  // namespace zorvane
