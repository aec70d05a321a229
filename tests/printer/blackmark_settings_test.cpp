// Black-mark commands and the print-speed settings packet.
#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "printer/CommandTable.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

// 31 bytes: header, mask with only the print-speed flag, the value count, thirteen zero value
// bytes, the speed byte, five zero bytes, the checksum.
std::string SpeedPacket(const std::string& speedHex, const std::string& checksumHex) {
  // Thirteen value bytes after the 11 leading bytes put the speed at offset 24. All the other
  // value bytes are zero, so the XOR checksum always equals the speed byte, and callers pass the
  // same hex twice.
  std::string thirteenZeros;
  for (int i = 0; i < 13; ++i)
    thirteenZeros += "00 ";
  return "1F 53 00 00 01 00 00 00 00 00 13 " + thirteenZeros + speedHex + " 00 00 00 00 00 " +
         checksumHex;
}

// Lengths and positions are 16-bit with the low byte first: 300 is 2C 01, and 70000 keeps only
// 0x1170, sent as 70 11. Print and cut positions are a sign byte, 01 for negative, followed by the
// magnitude, not two's complement: -40 is 01 28 00. The print speed keeps its low byte, so 256 is
// sent as 00 and -2 as FE.
INSTANTIATE_TEST_SUITE_P(
    BlackMarkAndSettings, CommandTableTest,
    ::testing::Values(
        CommandCase{"EnableBlackMarkMode",
                    [](RB_HANDLE h) { return RB_BlackMark_EnableBlackMarkMode(h); },
                    "1F 1B 1F 80 04 05 06 44"},
        CommandCase{"DisableBlackMarkMode",
                    [](RB_HANDLE h) { return RB_BlackMark_DisableBlackMarkMode(h); },
                    "1F 1B 1F 80 04 05 06 66"},
        CommandCase{"SetBlackMarkMaxFindLength",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkMaxFindLength(h, 300); },
                    "1F 1B 1F 81 04 05 06 2C 01"},
        CommandCase{"SetBlackMarkMaxFindLengthWraps",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkMaxFindLength(h, 70000); },
                    "1F 1B 1F 81 04 05 06 70 11"},
        CommandCase{"FindNextBlackMark",
                    [](RB_HANDLE h) { return RB_BlackMark_FindNextBlackMark(h); }, "1D 0C"},
        CommandCase{"PrintPositionZero",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkPaperPrintPosition(h, 0); },
                    "1D 28 46 04 00 01 00 00 00"},
        CommandCase{"PrintPositionPositive",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkPaperPrintPosition(h, 300); },
                    "1D 28 46 04 00 01 00 2C 01"},
        CommandCase{"PrintPositionNegative",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkPaperPrintPosition(h, -1); },
                    "1D 28 46 04 00 01 01 01 00"},
        CommandCase{"CutPositionNegative",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkPaperCutPosition(h, -40); },
                    "1D 28 46 04 00 02 01 28 00"},
        CommandCase{"CutPositionPositive",
                    [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkPaperCutPosition(h, 40); },
                    "1D 28 46 04 00 02 00 28 00"},
        CommandCase{
            "CutPositionNegativeMagnitudeWraps",
            [](RB_HANDLE h) { return RB_BlackMark_SetBlackMarkPaperCutPosition(h, -70000); },
            "1D 28 46 04 00 02 01 70 11"},
        CommandCase{"CutPositionMostNegative",
                    [](RB_HANDLE h) {
                      // The magnitude here is 2147483648, which an int32_t cannot hold. Its low 16
                      // bits are zero, so only the sign byte tells this command from position 0.
                      return RB_BlackMark_SetBlackMarkPaperCutPosition(
                          h, std::numeric_limits<int32_t>::min());
                    },
                    "1D 28 46 04 00 02 01 00 00"},
        CommandCase{"FullCutBlackMarkPaper",
                    [](RB_HANDLE h) { return RB_BlackMark_FullCutBlackMarkPaper(h); }, "1D 56 00"},
        CommandCase{"HalfCutBlackMarkPaper",
                    [](RB_HANDLE h) { return RB_BlackMark_HalfCutBlackMarkPaper(h); }, "1D 56 01"},
        CommandCase{"HardwarePrintSpeed120",
                    [](RB_HANDLE h) { return RB_Settings_Hardware_SetPrintSpeed(h, 120); },
                    SpeedPacket("78", "78")},
        CommandCase{"HardwarePrintSpeed256",
                    [](RB_HANDLE h) { return RB_Settings_Hardware_SetPrintSpeed(h, 256); },
                    SpeedPacket("00", "00")},
        CommandCase{"HardwarePrintSpeedNegative",
                    [](RB_HANDLE h) { return RB_Settings_Hardware_SetPrintSpeed(h, -2); },
                    SpeedPacket("FE", "FE")}),
    CommandCaseName);

// Remembers the time-out of every write.
class TimeoutRecordingPort : public ScriptedPort {
 public:
  // The lock covers only the recording and is released before the base class runs, so the scripted
  // write does not execute while mutex_ is held. The time-out is recorded whatever result the
  // write then gives.
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      timeouts_.push_back(timeoutMs);
    }
    return ScriptedPort::WriteRaw(data, length, timeoutMs);
  }
  // Returns a copy taken under the lock, so the caller can compare it without holding the mutex.
  std::vector<uint32_t> Timeouts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeouts_;
  }

 private:
  // Mutable because the const Timeouts() has to lock it as well.
  mutable std::mutex mutex_;
  std::vector<uint32_t> timeouts_;
};

// The handle's time-out is changed to 1234 so that it differs from the fixed 10000 ms of the
// settings packet. Both print-speed calls get the same 120, yet only the hardware setting ignores
// the handle's value. The list has one entry for each write, in call order.
TEST(WriteTimeoutTest, SettingsUseTenSecondsWhileCommandsUseTheHandleTimeout) {
  TimeoutRecordingPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(RB_Port_SetDefaultWriteTimeout(handle, 1234), 1);
  EXPECT_EQ(RB_Settings_Hardware_SetPrintSpeed(handle, 120), 1);
  EXPECT_EQ(RB_BlackMark_FindNextBlackMark(handle), 1);
  EXPECT_EQ(RB_Pos_SetPrintSpeed(handle, 120), 1);
  EXPECT_EQ(port.Timeouts(), (std::vector<uint32_t>{10000, 1234, 1234}));
  RB_Port_Close(handle);
}

// 3600000 ms is the handle's value when no time-out has been set. Comparing with a one-element
// list also shows that opening the handle recorded no write of its own.
TEST(WriteTimeoutTest, CommandsWaitOneHourAfterOpening) {
  TimeoutRecordingPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(RB_Pos_ResetPrinter(handle), 1);
  EXPECT_EQ(port.Timeouts(), std::vector<uint32_t>{3600000});
  RB_Port_Close(handle);
}

}  // namespace
}  // namespace zorvane::test
