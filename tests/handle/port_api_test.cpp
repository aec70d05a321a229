// The RB_Port_* exports on the device-less ports, and their handling of bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "support/EventRecorder.h"
#include "support/TempDir.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

using test::EventRecorder;
using test::ReadWholeFile;
using test::TempDir;
using test::WriteWholeFile;

TEST(MemoryBufferApiTest, CollectsWritesAndClears) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(1024);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_IsOpened(h), 1);
  const char data[] = "0123456789";
  EXPECT_EQ(RB_Port_Write(h, data, 10, 1000), 10);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 10);
  // The pointer gives the written bytes as one contiguous block.
  EXPECT_EQ(std::memcmp(RB_Port_GetMemoryBufferDataPointer(h), data, 10), 0);
  EXPECT_EQ(RB_Port_ClearMemoryBufferData(h), 1);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 0);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

TEST(MemoryBufferApiTest, OverflowingWriteFailsAndKeepsTheData) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_Write(h, "abcdef", 6, 0), 6);
  // 6 + 5 = 11 bytes exceed the capacity of 10. The write is refused whole: the 4 bytes that would
  // still fit are not stored, and the length stays 6.
  EXPECT_EQ(RB_Port_Write(h, "ghijk", 5, 0), -1);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 6);
  RB_Port_Close(h);
}

TEST(MemoryBufferApiTest, InvalidCapacitiesOpenNothing) {
  EXPECT_EQ(RB_Port_OpenMemoryBuffer(0), nullptr);
  EXPECT_EQ(RB_Port_OpenMemoryBuffer(-1), nullptr);
}

TEST(MemoryBufferApiTest, RaisesNoOpenEvents) {
  EventRecorder recorder;
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(16);
  ASSERT_NE(h, nullptr);
  RB_Port_Close(h);
  // Events are raised on other threads, so an empty list proves something only once those are
  // idle.
  background::WaitIdle();
  EXPECT_TRUE(recorder.Events("opened").empty());
  EXPECT_TRUE(recorder.Events("closed").empty());
}

// Written bytes do not come back through Read. They are reached only through the data pointer and
// length.
TEST(MemoryBufferApiTest, ReadsNeverDeliverAnything) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(16);
  ASSERT_NE(h, nullptr);
  RB_Port_Write(h, "abc", 3, 0);
  char buffer[4];
  EXPECT_EQ(RB_Port_Read(h, buffer, 4, 20), 0);
  // If the timeout were waited out here, the test would stall for a long time.
  EXPECT_EQ(RB_Port_Read(h, buffer, 0, 100000), 0);  // length 0 returns at once
  EXPECT_EQ(RB_Port_Available(h), 0);
  RB_Port_Close(h);
}

TEST(FileApiTest, AppendsAnnouncesAndFlushesOnClose) {
  TempDir dir;
  const std::string path = dir.File("receipt.bin");
  // Existing content shows that opening appends: truncation would leave only "new" at the end.
  WriteWholeFile(path, "old|");
  EventRecorder recorder;

  RB_HANDLE h = RB_Port_OpenFile(path.c_str());
  ASSERT_NE(h, nullptr);
  // The opened event comes from another thread, as checked below, so it may arrive after
  // RB_Port_OpenFile has returned.
  ASSERT_TRUE(recorder.WaitFor("opened"));
  const auto opened = recorder.Events("opened");
  EXPECT_EQ(opened[0].handle, h);
  EXPECT_EQ(opened[0].name, path);
  EXPECT_NE(opened[0].thread, std::this_thread::get_id());

  EXPECT_EQ(RB_Port_Write(h, "new", 3, 1000), 3);
  // No wait is needed, unlike for "opened": the written event is raised on the calling thread,
  // before RB_Port_Write returns.
  const auto written = recorder.Events("written");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].handle, h);
  EXPECT_EQ(std::string(written[0].data.begin(), written[0].data.end()), "new");
  EXPECT_EQ(written[0].thread, std::this_thread::get_id());

  EXPECT_EQ(RB_Port_Close(h), 1);
  ASSERT_TRUE(recorder.WaitFor("closed"));
  EXPECT_EQ(recorder.Events("closed")[0].handle, h);
  // The content is compared only after the close, since written bytes may be buffered until then.
  EXPECT_EQ(ReadWholeFile(path), "old|new");
  // Once the background threads are idle, a duplicate closed event would have been recorded too.
  background::WaitIdle();
  EXPECT_EQ(recorder.Events("closed").size(), 1u);
}

TEST(FileApiTest, FailedOpenAnnouncesANullHandleWithTheName) {
  EventRecorder recorder;
  const char* path = "/nonexistent-folder/receipt.bin";
  EXPECT_EQ(RB_Port_OpenFile(path), nullptr);
  ASSERT_TRUE(recorder.WaitFor("openFailed"));
  // With no handle to identify the attempt, the name is what tells a handler which open failed.
  EXPECT_EQ(recorder.Events("openFailed")[0].handle, nullptr);
  EXPECT_EQ(recorder.Events("openFailed")[0].name, path);
  EXPECT_EQ(RB_Port_OpenFile(nullptr), nullptr);
}

TEST(FileApiTest, MemoryBufferExportsRefuseOtherPortTypes) {
  TempDir dir;
  RB_HANDLE h = RB_Port_OpenFile(dir.File("f").c_str());
  ASSERT_NE(h, nullptr);
  // The handle is valid but its port is a file, and the answers are the same as for a bad handle.
  // A length of 0 therefore does not prove an empty memory buffer.
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 0);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataPointer(h), nullptr);
  EXPECT_EQ(RB_Port_ClearMemoryBufferData(h), 0);
  RB_Port_Close(h);
}

TEST(PortApiTest, ClosingTwiceReturnsZeroTheSecondTime) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_Close(h), 1);
  EXPECT_EQ(RB_Port_Close(h), 0);
}

// Every export that takes a handle gives its failure value for null, made-up and closed
// handles, and does nothing.
class BadHandleTest : public ::testing::TestWithParam<int> {
 protected:
  // Builds the bad handle for the current parameter: 0 gives null, 1 a value that no open
  // returned, and any other a handle that was real but is already closed.
  RB_HANDLE Handle() {
    switch (GetParam()) {
      case 0:
        return nullptr;
      case 1:
        // Nothing lives at this address, so an export that dereferenced the value before looking
        // it up would crash.
        return reinterpret_cast<RB_HANDLE>(uintptr_t{0xDEAD00});
      default: {
        RB_HANDLE h = RB_Port_OpenMemoryBuffer(8);
        RB_Port_Close(h);
        return h;
      }
    }
  }
};

// Calls that return a byte count mostly fail with -1, because 0 is a valid count, while yes/no
// calls fail with 0. The memory buffer length is the exception and fails with 0.
TEST_P(BadHandleTest, EveryExportReturnsItsFailureValue) {
  RB_HANDLE h = Handle();
  char buffer[4] = {};
  EXPECT_EQ(RB_Port_Close(h), 0);
  EXPECT_EQ(RB_Port_IsOpened(h), 0);
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 0);
  EXPECT_EQ(RB_Port_Write(h, "ab", 2, 0), -1);
  EXPECT_EQ(RB_Port_Read(h, buffer, 4, 0), -1);
  EXPECT_EQ(RB_Port_ReadUntilByte(h, buffer, 4, 0, '\n'), -1);
  EXPECT_EQ(RB_Port_Available(h), -1);
  EXPECT_EQ(RB_Port_SkipAvailable(h), 0);
  EXPECT_EQ(RB_Port_SetDefaultWriteTimeout(h, 5), 0);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 0);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataPointer(h), nullptr);
  EXPECT_EQ(RB_Port_ClearMemoryBufferData(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Handles, BadHandleTest, ::testing::Values(0, 1, 2));

// The handle is valid here, so each failure comes from the buffer or length alone.
TEST(PortApiTest, BadBuffersAndLengthsFailWithoutCrashing) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(8);
  ASSERT_NE(h, nullptr);
  char buffer[4];
  EXPECT_EQ(RB_Port_Write(h, nullptr, 3, 0), -1);
  EXPECT_EQ(RB_Port_Write(h, "abc", -1, 0), -1);
  EXPECT_EQ(RB_Port_Read(h, nullptr, 3, 0), -1);
  EXPECT_EQ(RB_Port_Read(h, buffer, -3, 0), -1);
  EXPECT_EQ(RB_Port_ReadUntilByte(h, nullptr, 3, 0, 0), -1);
  // Null is accepted when the length is 0: this is an empty write, not an error. The length check
  // after it shows that none of these calls stored anything.
  EXPECT_EQ(RB_Port_Write(h, nullptr, 0, 0), 0);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 0);
  RB_Port_Close(h);
}

TEST(LibraryApiTest, VersionIsConstant) {
  const char* version = RB_Library_Version();
  EXPECT_STREQ(version, "1.0.7.20210716.01");
  // This compares addresses, not text: each call returns the same pointer.
  EXPECT_EQ(RB_Library_Version(), version);
}

// Counts the direct entries of the working directory, without descending into subfolders.
size_t EntriesInCurrentFolder() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("."))
    ++count;
  return count;
}

// The folder is counted before the switches go on and after they are off again, so a log file
// created at any step in between would show. Nothing else may add or remove entries there
// meanwhile.
TEST(LibraryApiTest, LoggerSwitchesChangeNothing) {
  const size_t entriesBefore = EntriesInCurrentFolder();
  RB_Logger_SetDebugEnabled(1);
  RB_Logger_SetLogToFile(1);
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(8);
  EXPECT_EQ(RB_Port_Write(h, "ab", 2, 0), 2);
  EXPECT_EQ(RB_Port_GetMemoryBufferDataLength(h), 2);
  RB_Port_Close(h);
  RB_Logger_SetDebugEnabled(0);
  RB_Logger_SetLogToFile(0);
  EXPECT_EQ(EntriesInCurrentFolder(), entriesBefore);  // no log file appeared
}

}  // namespace
}  // namespace zorvane
