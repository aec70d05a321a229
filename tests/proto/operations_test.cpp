// The firmware-protocol operations against an in-process simulated device.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "proto/ScrambleKey.h"
#include "support/PollUntil.h"
#include "support/SimulatedDevice.h"
#include "support/TempDir.h"

namespace zorvane {
namespace {

using test::SimulatedDevice;

// Record is static so that it converts to the plain callback pointer the library takes. The log
// itself travels in the user pointer and has to outlive the call.
struct ProgressLog {
  std::vector<std::string> entries;
  static void Record(const char* operation, const char* progress, void* user) {
    static_cast<ProgressLog*>(user)->entries.push_back(std::string(operation) + " " + progress);
  }
};

// Byte i is (i * 31 + 5) mod 256: 5, 36, 67 and so on. As 31 is odd, the 256 bytes of a full block
// all differ, so a shifted byte shows.
std::vector<uint8_t> Image(size_t size) {
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i < size; ++i)
    image[i] = static_cast<uint8_t>(i * 31 + 5);
  return image;
}

class OperationsTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running with a null handle. The work flag is
  // left alone, and the tests that expect it to be 0 depend on that.
  void SetUp() override { ASSERT_NE(sim.Open(), nullptr); }
  RB_HANDLE h() { return sim.handle(); }
  SimulatedDevice sim;
};

// Begin and end share cmd 0x002F and differ in para: 0 begins, 0xFFFFFFFF ends. The 600 bytes go
// out as 256 + 256 + 88 with the offset as para. Progress has one entry more than there are
// blocks: 256 / 600 is 42.67% and 512 / 600 is 85.33%.
TEST_F(OperationsTest, UpdateSendsBeginThreeBlocksAndEndWithProgress) {
  const auto image = Image(600);
  ProgressLog progress;
  ASSERT_EQ(RB_Proto_UpdateProgramFromData(h(), image.data(), 600, nullptr, &ProgressLog::Record,
                                           &progress),
            1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].cmd, 0x002F);
  EXPECT_EQ(requests[0].para, 0u);
  const uint32_t paras[3] = {0, 256, 512};
  const size_t lengths[3] = {256, 256, 88};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[1 + i].cmd, 0x002E);
    EXPECT_EQ(requests[1 + i].para, paras[i]);
    EXPECT_EQ(requests[1 + i].data.size(), lengths[i]);
  }
  EXPECT_EQ(requests[4].cmd, 0x002F);
  EXPECT_EQ(requests[4].para, 0xFFFFFFFFu);
  EXPECT_EQ(progress.entries, (std::vector<std::string>{"WriteData 0.00%", "WriteData 42.67%",
                                                        "WriteData 85.33%", "WriteData 100.00%"}));
  EXPECT_EQ(sim.device.ProgramImage(), image);
  EXPECT_EQ(sim.device.CompletedDownloads(), 1);
  EXPECT_EQ(RB_Proto_IsWorkEnabled(h()), 1);  // left set
}

TEST_F(OperationsTest, AnEmptyImageSendsBeginAndEndAndReportsNothing) {
  ProgressLog progress;
  ASSERT_EQ(
      RB_Proto_UpdateProgramFromData(h(), nullptr, 0, nullptr, &ProgressLog::Record, &progress), 1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].para, 0xFFFFFFFFu);
  EXPECT_TRUE(progress.entries.empty());
}

TEST_F(OperationsTest, APresetCancelFlagStopsAfterBegin) {
  const auto image = Image(600);
  // Begin goes out in spite of the flag. The cancel takes effect before the first block, so not
  // even 0.00% is reported.
  const int cancel = 1;
  ProgressLog progress;
  EXPECT_EQ(RB_Proto_UpdateProgramFromData(h(), image.data(), 600, &cancel, &ProgressLog::Record,
                                           &progress),
            0);
  ASSERT_EQ(sim.Requests().size(), 1u);  // begin only: no data, no end
  EXPECT_EQ(progress.entries, (std::vector<std::string>{"WriteData Canceled"}));
}

TEST_F(OperationsTest, ADeviceThatNeverAnswersTheBeginFailsTheUpdate) {
  sim.SetSilent(true);
  const auto image = Image(10);
  EXPECT_EQ(RB_Proto_UpdateProgramFromData(h(), image.data(), 10, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(sim.Requests().size(), 6u);  // six attempts of the begin request
}

TEST_F(OperationsTest, UpdateFromFileReadsTheWholeFile) {
  test::TempDir dir;
  const auto image = Image(1000);
  test::WriteWholeFile(dir.File("main.bin"), std::string(image.begin(), image.end()));
  EXPECT_EQ(
      RB_Proto_UpdateProgramFromFile(h(), dir.File("main.bin").c_str(), nullptr, nullptr, nullptr),
      1);
  EXPECT_EQ(sim.device.ProgramImage(), image);

  // An empty file is a failure, like a missing file or a null path, although
  // RB_Proto_UpdateProgramFromData accepts an empty image.
  test::WriteWholeFile(dir.File("empty.bin"), "");
  EXPECT_EQ(
      RB_Proto_UpdateProgramFromFile(h(), dir.File("empty.bin").c_str(), nullptr, nullptr, nullptr),
      0);
  EXPECT_EQ(RB_Proto_UpdateProgramFromFile(h(), dir.File("missing.bin").c_str(), nullptr, nullptr,
                                           nullptr),
            0);
  EXPECT_EQ(RB_Proto_UpdateProgramFromFile(h(), nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(OperationsTest, ReadFlashStoresExactlyTheLengthAsked) {
  sim.device.SetFlashImage(sim::FirmwareDevice::PatternImage(0x4000));
  // The buffer has exactly the length asked. The second reply brings 256 bytes, of which only 44
  // may be stored (256 + 44 = 300); the rest would run past the end.
  std::vector<uint8_t> buffer(300, 0xEE);
  ProgressLog progress;
  ASSERT_EQ(
      RB_Proto_ReadFlash(h(), 0x1000, buffer.data(), 300, nullptr, &ProgressLog::Record, &progress),
      1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].para, 0x1000u);
  EXPECT_EQ(requests[1].para, 0x1100u);  // answered with a full 256-byte block
  const auto& flash = sim.device.FlashImage();
  EXPECT_EQ(buffer, std::vector<uint8_t>(flash.begin() + 0x1000, flash.begin() + 0x1000 + 300));
  EXPECT_EQ(progress.entries,
            (std::vector<std::string>{"ReadData 0.00%", "ReadData 85.33%", "ReadData 100.00%"}));
}

// The 0xEE fill would reveal a byte stored by the failed call. A length of 0 succeeds even with
// the device silent, so it needs no reply.
TEST_F(OperationsTest, AFailedReadLeavesTheBufferUntouched) {
  sim.SetSilent(true);
  std::vector<uint8_t> buffer(16, 0xEE);
  EXPECT_EQ(RB_Proto_ReadFlash(h(), 0, buffer.data(), 16, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(RB_Proto_ReadFlash(h(), 0, buffer.data(), 0, nullptr, nullptr, nullptr), 1);
}

struct BatteryCase {
  std::string text;
  int32_t level;
};

class BatteryTest : public OperationsTest, public ::testing::WithParamInterface<BatteryCase> {};

// Leading spaces are skipped, a sign is kept and text after the number is ignored. A reply without
// a number gives 0, so callers can tell it from a missing reply, which gives -1, but not from a
// level of zero.
TEST_P(BatteryTest, TheLevelIsTheLeadingNumber) {
  sim.device.Settings().batteryText = GetParam().text;
  EXPECT_EQ(RB_Proto_QueryBatteryLevel(h(), 500), GetParam().level);
  EXPECT_EQ(RB_Proto_IsWorkEnabled(h()), 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, BatteryTest,
                         ::testing::Values(BatteryCase{"87%", 87}, BatteryCase{"  42", 42},
                                           BatteryCase{"-5", -5}, BatteryCase{"full", 0},
                                           BatteryCase{"", 0}));

TEST_F(OperationsTest, QueriesWithoutAReplyGiveMinusOne) {
  sim.SetSilent(true);
  uint8_t buffer[8];
  EXPECT_EQ(RB_Proto_QueryBatteryLevel(h(), 50), -1);
  EXPECT_EQ(RB_Proto_QuerySerialNumber(h(), buffer, 8, 50), -1);
}

// The result is the number of bytes copied: all 12 when they fit, 4 for a buffer of 4, and 0 for a
// size of 0. The text is therefore read by that count and not up to a terminator.
TEST_F(OperationsTest, SerialNumberIsCutToTheBuffer) {
  sim.device.Settings().serialNumber = "ZV2026000042";
  uint8_t buffer[32] = {};
  EXPECT_EQ(RB_Proto_QuerySerialNumber(h(), buffer, 32, 500), 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 12), "ZV2026000042");
  EXPECT_EQ(RB_Proto_QuerySerialNumber(h(), buffer, 4, 500), 4);
  EXPECT_EQ(RB_Proto_QuerySerialNumber(h(), buffer, 0, 500), 0);
}

// Each text takes one more byte for its terminator. 200 + 1 + 60 + 1 = 262 is refused before
// anything is written, while 200 + 1 + 54 + 1 = 256 just fits and puts the terminators at 200 and
// 255.
TEST_F(OperationsTest, NameAndPasswordMustFitIn256Bytes) {
  EXPECT_EQ(RB_Proto_SetBluetoothNameAndPassword(h(), std::string(200, 'n').c_str(),
                                                 std::string(60, 'p').c_str()),
            0);
  EXPECT_TRUE(sim.Written().empty());
  ASSERT_EQ(RB_Proto_SetBluetoothNameAndPassword(h(), std::string(200, 'n').c_str(),
                                                 std::string(54, 'p').c_str()),
            1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].cmd, 0x0061);
  EXPECT_EQ(requests[0].data.size(), 256u);
  EXPECT_EQ(requests[0].data[200], 0);
  EXPECT_EQ(requests[0].data[255], 0);
  EXPECT_EQ(RB_Proto_IsWorkEnabled(h()), 0);  // not touched
}

TEST_F(OperationsTest, SystemNameAndSerialNumberAreSentAsTwoTexts) {
  ASSERT_EQ(RB_Proto_SetSystemNameAndSerialNumber(h(), "POS-1", "SN9"), 1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].cmd, 0x0064);
  // The length of 10 is given because the text holds zero bytes, at which the constructor would
  // otherwise stop: 5 + 1 + 3 + 1.
  EXPECT_EQ(std::string(requests[0].data.begin(), requests[0].data.end()),
            std::string("POS-1\0SN9\0", 10));
  EXPECT_EQ(sim.device.Recorded().size(), 1u);
}

// The byte order is mixed: the 32-bit value goes out high byte first, then four single bytes, then
// the 16-bit values low byte first, so 0x0506 becomes 06 05.
TEST_F(OperationsTest, BasicParametersLayout) {
  ASSERT_EQ(
      RB_Proto_SetPTPBasicParameters(h(), 0x11223344, 1, 2, 3, 4, 0x0506, 0x0708, 0x090A, 0x0B0C),
      1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].cmd, 0x0060);
  EXPECT_EQ(requests[0].data, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 1, 2, 3, 4, 0x06, 0x05,
                                                    0x08, 0x07, 0x0A, 0x09, 0x0C, 0x0B}));
}

TEST_F(OperationsTest, StopAtBootNeedsTheWorkFlag) {
  EXPECT_EQ(RB_Proto_StopAtBootBySenda(h()), 0);
  EXPECT_TRUE(sim.Written().empty());
}

TEST_F(OperationsTest, StopAtBootEndsWhenTheBootLoaderAnswers) {
  int written = 0;
  sim.port.OnWrite([&](const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(bytes, std::vector<uint8_t>{'a'});
    // The answer follows the fifth byte, and the count checked below shows that no sixth is sent
    // after it.
    if (++written == 5) sim.port.Deliver({'a'});  // answers the fifth
  });
  RB_Proto_SetWorkEnabled(h(), 1);
  EXPECT_EQ(RB_Proto_StopAtBootBySenda(h()), 1);
  EXPECT_EQ(written, 5);
}

TEST_F(OperationsTest, StopAtBootKeepsSendingUntilTheFlagIsCleared) {
  sim.SetSilent(true);
  RB_Proto_SetWorkEnabled(h(), 1);
  // Taken before the thread starts, so that it waits for five bytes of this call. Clearing the
  // flag any earlier could end the call before it had sent them.
  const size_t before = sim.Written().size();
  std::thread canceller([&] {
    test::PollUntil([&] { return sim.Written().size() >= before + 5; });
    RB_Proto_SetWorkEnabled(h(), 0);
  });
  EXPECT_EQ(RB_Proto_StopAtBootBySenda(h()), 0);
  canceller.join();
  const auto written = sim.Written();
  EXPECT_GE(written.size(), 5u);  // about one 'a' every 10 ms
  EXPECT_EQ(written, std::vector<uint8_t>(written.size(), 'a'));
}

TEST(ScrambleTest, KeyByteIsTheMaximCrc8) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc8LsbFirst(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xA1);
}

TEST(ScrambleTest, ScramblingIsUndoneWithTheKeyFromItsValue) {
  const std::string text = "firmware block";
  std::vector<uint8_t> data(text.begin(), text.end());
  uint16_t key = 0;
  // Input and output are the same buffer, so scrambling works in place. The key comes back both as
  // the result and through the pointer. One byte derived from it is XORed over all the data, which
  // is why the same XOR below restores the text.
  const uint16_t returned =
      RB_CRC_Encrypt(data.data(), static_cast<int32_t>(data.size()), data.data(), &key);
  EXPECT_EQ(returned, key);
  const uint8_t keyByte = ScrambleKeyByte(key);
  for (uint8_t& b : data)
    b ^= keyByte;
  EXPECT_EQ(std::string(data.begin(), data.end()), text);
  uint16_t emptyKey = 0;
  EXPECT_EQ(RB_CRC_Encrypt(nullptr, 0, nullptr, &emptyKey), emptyKey);  // a key without data
}

}  // namespace
}  // namespace zorvane
