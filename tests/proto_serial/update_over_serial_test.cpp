// The firmware protocol over a real pseudo-terminal against the printer simulator.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FirmwareDevice.h"
#include "Sha256.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

using test::SimProcess;

// Gives the same bytes for the same size and seed, so a test can compare what arrived with what it
// sent. The shift drops the low three bits and the cast keeps the next eight: with seed 1, bytes
// 0, 1 and 2 are 1 >> 3 = 0, 132 >> 3 = 16 and 263 >> 3 = 32.
std::vector<uint8_t> Image(size_t size, unsigned seed) {
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i < size; ++i)
    image[i] = static_cast<uint8_t>((i * 131 + seed) >> 3);
  return image;
}

struct ProgressLog {
  std::vector<std::string> texts;
  // Static, so that it can be passed as a plain callback; `user` brings the log back in and must
  // outlive the call that reports. The text is copied into a string, so the pointer is not kept.
  static void Record(const char*, const char* progress, void* user) {
    static_cast<ProgressLog*>(user)->texts.push_back(progress);
  }
};

class SerialProtocolTest : public ::testing::Test {
 protected:
  // ASSERT cannot be used in a function that returns a value, so a failed open is only recorded
  // here and each test has to check the handle itself before using it.
  RB_HANDLE Open(SimProcess& sim, int32_t baudrate = 9600) {
    EXPECT_TRUE(sim.Ready()) << sim.Log();
    RB_HANDLE h = RB_Proto_OpenCom(sim.Link().c_str(), baudrate, 8, 0, 0);
    EXPECT_NE(h, nullptr);
    handles_.push_back(h);
    return h;
  }
  // Runs after the test body, so the SimProcess local to that body is already destroyed when the
  // ports are closed.
  void TearDown() override {
    for (RB_HANDLE h : handles_)
      RB_Port_Close(h);
  }

 private:
  std::vector<RB_HANDLE> handles_;
};

TEST_F(SerialProtocolTest, UpdateDeliversTheImageByteForByte) {
  SimProcess sim({"--program-out", "{dir}/received.bin"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  // The update below succeeds without a call to RB_Proto_SetWorkEnabled before it.
  EXPECT_EQ(RB_Proto_IsWorkEnabled(h), 0);  // a new handle
  const auto image = Image(600, 1);
  ProgressLog progress;
  ASSERT_EQ(RB_Proto_UpdateProgramFromData(h, image.data(), 600, nullptr, &ProgressLog::Record,
                                           &progress),
            1);
  // One report at the start and one after each block of 256: 256 / 600 = 42.67%, 512 / 600 =
  // 85.33%, and the last 88 bytes complete it.
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"0.00%", "42.67%", "85.33%", "100.00%"}));
  // The simulator is a separate process, so the test waits for its log line before it reads the
  // file.
  ASSERT_TRUE(
      sim.WaitForOutput("program image received: 600 bytes, sha256 " + sim::Sha256Hex(image)));
  EXPECT_EQ(test::ReadWholeFile(sim.File("received.bin")), std::string(image.begin(), image.end()));
}

TEST_F(SerialProtocolTest, UpdateFromFileSurvivesLostAndCorruptedReplies) {
  // A fifth of the replies is lost and some bytes are damaged, so the update can only finish by
  // repeating requests. The image of 2048 bytes is eight blocks of 256, which gives the losses
  // enough replies to hit.
  SimProcess sim({"--program-out", "{dir}/received.bin", "--seed", "5", "--drop-replies", "0.2",
                  "--corrupt-bytes", "0.01"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  test::TempDir dir;
  const auto image = Image(2048, 9);
  test::WriteWholeFile(dir.File("main.bin"), std::string(image.begin(), image.end()));
  ASSERT_EQ(
      RB_Proto_UpdateProgramFromFile(h, dir.File("main.bin").c_str(), nullptr, nullptr, nullptr),
      1);
  ASSERT_TRUE(sim.WaitForOutput("sha256 " + sim::Sha256Hex(image)));
  EXPECT_EQ(test::ReadWholeFile(sim.File("received.bin")), std::string(image.begin(), image.end()));
  sim.Stop();
  // A run that lost nothing would prove nothing, so at least one dropped reply is required. The
  // leading space keeps a count such as 10 from matching.
  EXPECT_EQ(sim.Log().find(" 0 replies dropped"), std::string::npos) << sim.Log();
}

TEST_F(SerialProtocolTest, AZeroLengthImageSendsBeginAndEnd) {
  SimProcess sim;
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  // A null image is accepted together with size 0, and the simulator still reports a complete,
  // empty image.
  EXPECT_EQ(RB_Proto_UpdateProgramFromData(h, nullptr, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(sim.WaitForOutput("program image received: 0 bytes"));
}

TEST_F(SerialProtocolTest, ReadFlashReturnsTheFlashContents) {
  SimProcess sim({"--flash-pattern", "8192"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  std::vector<uint8_t> buffer(300);
  ASSERT_EQ(RB_Proto_ReadFlash(h, 0x1000, buffer.data(), 300, nullptr, nullptr, nullptr), 1);
  // Built with the same size as the simulator's --flash-pattern, so both sides hold the same bytes
  // without a file being passed between them.
  const auto flash = sim::FirmwareDevice::PatternImage(8192);
  EXPECT_EQ(buffer, std::vector<uint8_t>(flash.begin() + 0x1000, flash.begin() + 0x1000 + 300));
}

TEST_F(SerialProtocolTest, Queries) {
  SimProcess sim({"--battery", "87%", "--serial-number", "SN-77"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  // The number is taken from the digits of the text; the percent sign is ignored.
  EXPECT_EQ(RB_Proto_QueryBatteryLevel(h, 1000), 87);
  uint8_t serial[16] = {};
  // The result is the number of bytes stored, 5 for "SN-77", and the text is rebuilt from that
  // count rather than from a terminator.
  EXPECT_EQ(RB_Proto_QuerySerialNumber(h, serial, sizeof serial, 1000), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 5), "SN-77");
  uint8_t reply[128] = {};
  int32_t length = 0;
  ASSERT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 1);
  EXPECT_NE(std::string(reinterpret_cast<char*>(reply), length).find("PaketSize:"),
            std::string::npos);
}

TEST_F(SerialProtocolTest, ASilentDeviceGivesMinusOne) {
  SimProcess sim({"--battery", "none", "--drop-replies", "1"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  // -1 means that no reply came within the 300 ms. It differs from 0, which is the answer for a
  // reply without digits.
  EXPECT_EQ(RB_Proto_QueryBatteryLevel(h, 300), -1);
}

TEST_F(SerialProtocolTest, BaudRateChangeOnBothSides) {
  SimProcess sim;
  RB_HANDLE h = Open(sim, 9600);
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  // The new rate travels as the para. The device has to be switched first, while both sides still
  // use 9600; if the host changed first, this request could not be read.
  ASSERT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x002B, 115200, 0, nullptr, 1000,
                                                         1000, 0, nullptr, nullptr, 1),
            1);
  // The device now listens at 115200 only.
  EXPECT_EQ(RB_Proto_ClearParameters(h, 0xFF, 1000, 300, 1), 0);
  ASSERT_EQ(RB_Proto_SetComBaudrate(h, 115200), 1);
  EXPECT_EQ(RB_Proto_ClearParameters(h, 0xFF, 1000, 1000, 1), 1);
}

TEST_F(SerialProtocolTest, StopAtBootEndsWhenTheBootLoaderAnswers) {
  SimProcess sim({"--boot-loader"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  EXPECT_EQ(RB_Proto_StopAtBootBySenda(h), 1);
}

TEST_F(SerialProtocolTest, APresetCancelFlagSendsNoData) {
  SimProcess sim({"--record", "{dir}/record.bin"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  const auto image = Image(600, 3);
  // The flag is set before the update starts. The begin request still goes out, but the first
  // report is "Canceled" instead of "0.00%".
  const int cancel = 1;
  ProgressLog progress;
  EXPECT_EQ(RB_Proto_UpdateProgramFromData(h, image.data(), 600, &cancel, &ProgressLog::Record,
                                           &progress),
            0);
  EXPECT_EQ(progress.texts, std::vector<std::string>{"Canceled"});
  sim.Stop();
  // Only the begin request went out.
  EXPECT_EQ(test::ReadWholeFile(sim.File("record.bin")).size(), 12u);
}

TEST_F(SerialProtocolTest, SettingsAreSentWithinTheirLimits) {
  SimProcess sim;
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  // The setting carries both texts plus two bytes: 200 + 60 + 2 = 262 is refused, while 200 + 54 +
  // 2 = 256 below is just accepted. The name and serial number further down give 5 + 4 + 2 = 11.
  EXPECT_EQ(RB_Proto_SetBluetoothNameAndPassword(h, std::string(200, 'n').c_str(),
                                                 std::string(60, 'p').c_str()),
            0);
  EXPECT_EQ(RB_Proto_SetBluetoothNameAndPassword(h, std::string(200, 'n').c_str(),
                                                 std::string(54, 'p').c_str()),
            1);
  EXPECT_EQ(RB_Proto_SetSystemNameAndSerialNumber(h, "POS-7", "SN-7"), 1);
  RB_Proto_SetWorkEnabled(h, 1);
  EXPECT_EQ(RB_Proto_ClearParameters(h, 0xFF, 1000, 1000, 1), 1);  // the settings came first
  sim.Stop();
  const std::string log = sim.Log();
  EXPECT_NE(log.find("setting 0x0061 taken, 256 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("setting 0x0064 taken, 11 bytes"), std::string::npos) << log;
  // The refused setting must not have reached the device at all, not even to be rejected there.
  EXPECT_EQ(log.find("setting 0x0061 taken, 262"), std::string::npos);
}

TEST_F(SerialProtocolTest, ABatteryTextWithoutDigitsGivesZero) {
  SimProcess sim({"--battery", "unknown"});
  RB_HANDLE h = Open(sim);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Proto_QueryBatteryLevel(h, 1000), 0);
}

TEST(StatusOverSerialTest, ASilentPrinterFailsTheStatusReportOpen) {
  SimProcess sim({"--status-silent"});
  ASSERT_TRUE(sim.Ready());
  // The same arguments open the port in the next test, where the simulator sends status reports;
  // without them the open gives null.
  EXPECT_EQ(RB_Port_OpenCom(sim.Link().c_str(), 9600, 8, 0, 0, 0, 1), nullptr);
}

struct StatusEvents {
  // Atomic, so that the callback may run on another thread while the test reads the count.
  std::atomic<int> reports{0};
  std::atomic<uint64_t> lastError{0};
  static void OnStatus(RB_HANDLE, uint64_t error, uint64_t, void* user) {
    auto* events = static_cast<StatusEvents*>(user);
    events->lastError = error;
    events->reports++;
  }
};

TEST(StatusOverSerialTest, ReportsQueriesAndPrintResults) {
  SimProcess sim(
      {"--status-interval", "50", "--error-bits", "0", "--rt-status", "0x16,0x12,0x12,0x72"});
  ASSERT_TRUE(sim.Ready());
  StatusEvents events;
  // Registered before the port is opened, so that reports sent during the open are counted too.
  ASSERT_EQ(RB_Printer_AddOnPrinterStatusEvent(&StatusEvents::OnStatus, &events), 1);
  RB_HANDLE h = RB_Port_OpenCom(sim.Link().c_str(), 9600, 8, 0, 0, 0, 1);
  ASSERT_NE(h, nullptr) << sim.Log();
  // The four status bytes are packed with the first one lowest: 0x16, 0x12, 0x12, 0x72 become
  // 0x72121216.
  EXPECT_EQ(RB_Pos_QueryRTStatus(h, 2000), 0x72121216u);
  EXPECT_EQ(RB_Pos_PrintText(h, "receipt\n"), 1);
  EXPECT_EQ(RB_Pos_QueryPrintResult(h, 2000), 1);
  char buffer[16];
  // The read serves as a 300 ms pause. At one report every 50 ms about six could arrive, and
  // asking for two leaves room for a slow machine.
  RB_Port_Read(h, buffer, sizeof buffer, 300);  // a few reports arrive meanwhile
  EXPECT_GE(events.reports.load(), 2);
  uint32_t received = 0;
  RB_Printer_GetPrinterReceivedInfo(h, &received, nullptr);
  EXPECT_GT(received, 0u);
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
  RB_Port_Close(h);
  // `events` is a local variable, so the callback must be removed before the test returns.
  RB_Printer_RemoveOnPrinterStatusEvent(&StatusEvents::OnStatus);
}

TEST(ProtoOpenTest, BadOpensAndOtherPortTypes) {
  EXPECT_EQ(RB_Proto_OpenCom(nullptr, 9600, 8, 0, 0), nullptr);
  // This path can be opened but is not a terminal, so the serial settings cannot be applied.
  EXPECT_EQ(RB_Proto_OpenCom("/dev/null", 9600, 8, 0, 0), nullptr);
  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(16);
  // A memory buffer has no baud rate to change, so the call fails although the handle is valid.
  EXPECT_EQ(RB_Proto_SetComBaudrate(memory, 115200), 0);
  RB_Port_Close(memory);
}

}  // namespace
}  // namespace zorvane
