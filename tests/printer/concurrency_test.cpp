// Command exports called from several threads on one handle: every command arrives whole, and
// the layout settings end at a value one of the callers stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "printer/CommandTable.h"

namespace zorvane::test {
namespace {

TEST(PrinterConcurrencyTest, CommandsFromSeveralThreadsArriveWhole) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  MemoryBufferHandle memory(1 << 20);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&memory, t] {
      for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(RB_Pos_SetBarcodeHeight(memory.get(), 100 + t), 1);
        EXPECT_EQ(RB_Pos_PrintBarcode_Code128Auto(memory.get(), "AB1234"), 1);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();

  const std::vector<uint8_t> height = {0x1D, 0x68};
  const std::vector<uint8_t> barcode = FromHex("1D 6B 49 08 7B 42 41 42 7B 43 0C 22");
  const std::vector<uint8_t> bytes = memory.Bytes();
  size_t position = 0;
  int heights = 0;
  int barcodes = 0;
  while (position < bytes.size()) {
    if (std::equal(height.begin(), height.end(), bytes.begin() + position)) {
      position += 3;
      ++heights;
    } else {
      ASSERT_LE(position + barcode.size(), bytes.size());
      ASSERT_TRUE(std::equal(barcode.begin(), barcode.end(), bytes.begin() + position))
          << "at " << position;
      position += barcode.size();
      ++barcodes;
    }
  }
  EXPECT_EQ(heights, kThreads * kRounds);
  EXPECT_EQ(barcodes, kThreads * kRounds);

  HandleRef handle(memory.get());
  ASSERT_TRUE(handle);
  const int32_t last = handle->Layout().Snapshot().barcodeHeight;
  EXPECT_GE(last, 100);
  EXPECT_LT(last, 100 + kThreads);
}

// Page layout reads the page area while other threads set it: every snapshot holds one
// caller's whole area (the writers set x, y, width and height to the same value), never a mix.
TEST(PrinterConcurrencyTest, LayoutSeesThePageAreaAsOneValue) {
  constexpr int kWriters = 2;
  constexpr int kRounds = 2000;
  MemoryBufferHandle memory(1 << 22);
  std::atomic<bool> writing{true};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t) {
    writers.emplace_back([&memory, t] {
      for (int i = 0; i < kRounds; ++i) {
        const int32_t value = 1 + t * kRounds + i;
        EXPECT_EQ(RB_Page_SetPageArea(memory.get(), value, value, value, value), 1);
      }
    });
  }
  HandleRef handle(memory.get());
  ASSERT_TRUE(handle);
  int torn = 0;
  int reads = 0;
  std::thread reader([&] {
    while (writing.load()) {
      const PageAreaSettings area = handle->Layout().Snapshot().pageArea;
      ++reads;
      if (area.x != area.y || area.x != area.width || area.x != area.height) ++torn;
    }
  });
  for (auto& writer : writers)
    writer.join();
  writing = false;
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " snapshots";
  const PageAreaSettings last = handle->Layout().Snapshot().pageArea;
  EXPECT_EQ(last.width, last.x);
  EXPECT_TRUE(last.x == kRounds || last.x == 2 * kRounds) << last.x;
}

}  // namespace
}  // namespace zorvane::test
