// Status packets taken out of the received bytes, the status store and its exports, the
// status-report handshake and the real-time queries, against an in-process printer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "StatusResponder.h"
#include "handle/KTHandleRegistry.h"
#include "status/KTStatusPacketParser.h"
#include "status/StatusHandshake.h"
#include "support/EventRecorder.h"
#include "support/Hex.h"
#include "support/ScriptedHandle.h"
#include "support/SimulatedDevice.h"
#include "support/TimeScale.h"
#include "util/background_threads.h"

namespace zorvane {
namespace {

using sim::StatusResponder;
using test::FromHex;
using test::ToHex;

// Follows status packets from raw received bytes through the parser into the per-handle store, and
// from there to the exported getters and events. The parser is tested alone first; the store tests
// then push bytes in through a ScriptedPort, and the handshake and query tests talk to a
// SimulatedDevice that answers in-process. Opening with status-report mode runs the handshake
// before a handle is returned, and later print-result queries behave differently in that mode.
// Expected values rest on the packet layout: a lead byte 53, five payload bytes, the type, and an
// XOR check.
std::vector<uint8_t> Status(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                            uint8_t p5) {
  return StatusResponder::Packet(type, p1, p2, p3, p4, p5);
}

struct ParserCase {
  std::string input;
  std::string data;  // data bytes handed on, in order
  int packets;       // complete packets
  int held;          // bytes held at the end
};

// The last failure is `code` with exactly `text`.
void ExpectFailure(int code, const std::string& text) {
  EXPECT_STREQ(RB_Library_GetErrorName(RB_Library_GetLastErrorCode()),
               RB_Library_GetErrorName(code));
  EXPECT_EQ(RB_Library_GetLastErrorText(), text);
}

class StatusParserTest : public ::testing::TestWithParam<ParserCase> {};

TEST_P(StatusParserTest, SeparatesPacketsFromData) {
  KTStatusPacketParser parser;
  std::vector<uint8_t> data;
  int packets = 0;
  for (uint8_t byte : FromHex(GetParam().input)) {
    // One byte can complete a packet, release several held bytes as data, or do neither, so both
    // parts of the result are collected on each call.
    const auto result = parser.PushStatusByte(byte);
    packets += result.packet ? 1 : 0;
    data.insert(data.end(), result.data, result.data + result.dataCount);
  }
  EXPECT_EQ(ToHex(data), GetParam().data);
  EXPECT_EQ(packets, GetParam().packets);
  EXPECT_EQ(parser.HeldCount(), GetParam().held);
}

// In the fourth case the first seven bytes XOR to 04, not 07, so the packet is invalid: 53 01 02
// is released and the five bytes from the next 53 stay held as a possible start. The type-10 case
// has no second 53, so its eight bytes are released together.
INSTANTIATE_TEST_SUITE_P(
    Streams, StatusParserTest,
    ::testing::Values(ParserCase{"53 01 02 03 04 05 00 52", "", 1,
                                 0},  // 52 = XOR of the first seven
                      // type 10 is not a status packet, even with a good check
                      ParserCase{"53 41 42 43 44 45 0A 18", "53 41 42 43 44 45 0A 18", 0, 0},
                      ParserCase{"41 53 42", "41", 0, 2},
                      // invalid: the bytes before the next 53 are data, the rest stays held
                      ParserCase{"53 01 02 53 04 05 06 07", "53 01 02", 0, 5},
                      ParserCase{"0D 0A 53 01 02 03 04 05 00 52 0D", "0D 0A 0D", 1, 0}));

class StatusStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { h = test::OpenScriptedHandle(port); }
  void TearDown() override {
    RB_Port_Close(h);
    // Lets background work finish before the port member is destroyed with the fixture.
    background::WaitIdle();
  }
  test::ScriptedPort port;
  RB_HANDLE h = nullptr;
};

TEST_F(StatusStoreTest, PacketsUpdateTheStoreRaiseEventsAndNeverReachTheReader) {
  test::EventRecorder recorder;
  std::vector<uint8_t> chunk = FromHex("41 42");
  // The two counters differ in byte order: type 2 carries the printed count low byte first, so 01
  // 00 00 00 is 1, while type 3 carries the received count high byte first, so 00 00 00 01 is 1.
  // In type 0 the second payload byte holds the info bits and the third the error bits.
  for (const auto& packet :
       {Status(0, 0x00, 0x02, 0x03, 0x04, 0x05), Status(2, 0x01, 0x00, 0x00, 0x00, 0x00),
        Status(3, 0x00, 0x00, 0x00, 0x01, 0x00), Status(6, 0xAA, 0xBB, 0x00, 0x00, 0x00)}) {
    chunk.insert(chunk.end(), packet.begin(), packet.end());
  }
  chunk.push_back(0x43);
  // 13 bytes are the two data bytes, the first packet of 8, and 3 bytes of the second, so the
  // parser has to keep a partial packet between deliveries.
  port.Deliver(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 13));  // split mid-packet
  port.Deliver(std::vector<uint8_t>(chunk.begin() + 13, chunk.end()));

  char data[8] = {};
  EXPECT_EQ(RB_Port_Read(h, data, 8, 0), 3);
  EXPECT_EQ(std::string(data, 3), "ABC");

  uint64_t error = 0, info = 0, time = 0;
  ASSERT_EQ(RB_Printer_GetPrinterStatusInfo(h, &error, &info, &time), 1);
  EXPECT_EQ(error, 0xAABB03u);  // bits 0-7 from type 0, 8-23 from type 6
  EXPECT_EQ(info, 0x02u);
  EXPECT_GT(time, 0u);
  uint32_t printed = 0, received = 0;
  EXPECT_EQ(RB_Printer_GetPrinterPrintedInfo(h, &printed, nullptr), 1);
  EXPECT_EQ(RB_Printer_GetPrinterReceivedInfo(h, &received, nullptr), 1);
  EXPECT_EQ(printed, 1u);
  EXPECT_EQ(received, 1u);

  const auto status = recorder.Events("status");
  // Types 0 and 6 raise a status event, types 2 and 3 their own. The second event keeps the low
  // error byte 03 from type 0 and adds AA BB above it.
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[0].first, 0x03u);
  EXPECT_EQ(status[0].second, 0x02u);
  EXPECT_EQ(status[1].first, 0xAABB03u);
  EXPECT_EQ(recorder.Events("printed")[0].first, 1u);
  EXPECT_EQ(recorder.Events("printerReceived")[0].first, 1u);
  EXPECT_EQ(recorder.Events("received").size(), 2u);  // the raw chunks, packets included
}

TEST_F(StatusStoreTest, LabelAdjustmentNeedsTheDotsPerMillimetre) {
  double a1 = 9, a2 = 9;
  EXPECT_EQ(RB_Printer_GetPrinterLabelPositionAdjustmentInfo(h, &a1, &a2, nullptr), 0);
  // The raw adjustment is stored although it cannot be converted yet. Once type 1 supplies 8 dots
  // per millimetre, the same bytes give values without being resent: F8 is -8 as a signed byte, so
  // the first result is -8 / 8 = -1.0, and 0x10 gives 16 / 8 = 2.0 as the second. The payload
  // order is the reverse of the output order.
  port.Deliver(Status(4, 0x10, 0xF8, 0, 0, 0));
  EXPECT_EQ(RB_Printer_GetPrinterLabelPositionAdjustmentInfo(h, &a1, &a2, nullptr), 0);
  port.Deliver(Status(1, 0x12, 0x34, 8, 203, 1));
  ASSERT_EQ(RB_Printer_GetPrinterLabelPositionAdjustmentInfo(h, &a1, &a2, nullptr), 1);
  EXPECT_DOUBLE_EQ(a1, -1.0);
  EXPECT_DOUBLE_EQ(a2, 2.0);
  uint32_t r1 = 0, r2 = 0, dpm = 0;
  EXPECT_EQ(RB_Printer_GetPrinterResolutionInfo(h, &r1, &r2, &dpm), 1);
  EXPECT_EQ(r1, 203u);
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(dpm, 8u);
}

RB_HANDLE g_handle = nullptr;
// Starts at a value that a successful two-byte write cannot produce, so a handler that did not run
// is noticed.
int g_handlerWrote = -2;
void WritesFromTheReaderThread(RB_HANDLE handle, uint64_t, uint64_t, void*) {
  uint64_t error = 0;
  // Both calls go through the handle whose data is being processed; a lock held across the
  // callback that they also need would block here.
  RB_Printer_GetPrinterStatusInfo(handle, &error, nullptr, nullptr);
  g_handlerWrote = RB_Port_Write(handle, "ok", 2, 1000);
}

TEST_F(StatusStoreTest, AStatusHandlerMayUseItsHandle) {
  g_handle = h;
  ASSERT_EQ(RB_Printer_AddOnPrinterStatusEvent(&WritesFromTheReaderThread, nullptr), 1);
  port.Deliver(Status(0, 0, 0, 1, 0, 2));
  // The registration takes no handle, so without this removal the handler would still be in place
  // for later tests.
  RB_Printer_RemoveOnPrinterStatusEvent(&WritesFromTheReaderThread);
  EXPECT_EQ(g_handlerWrote, 2);
}

TEST(StatusCommandTest, CommandBytes) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(256);
  ASSERT_NE(h, nullptr);
  // Clears the buffer after reading it, so each comparison sees the bytes of one command alone.
  auto sent = [h] {
    const std::string hex = ToHex(RB_Port_GetMemoryBufferDataPointer(h),
                                  static_cast<size_t>(RB_Port_GetMemoryBufferDataLength(h)));
    RB_Port_ClearMemoryBufferData(h);
    return hex;
  };
  EXPECT_EQ(RB_Printer_ClearPrinterBuffer(h), 1);
  EXPECT_EQ(sent(), "10 05 FF 01 02");
  EXPECT_EQ(RB_Printer_ClearPrinterError(h), 1);
  std::string clearError = "10 05 01";
  // Three command bytes and 61 zeros make 64 bytes.
  for (int i = 0; i < 61; ++i)
    clearError += " 00";
  EXPECT_EQ(sent(), clearError);
  // Without a known resolution both adjustment bytes are 0.
  EXPECT_EQ(RB_Printer_SetPrinterLabelPositionAdjustmentInfo(h, 1.5, -2.0), 1);
  EXPECT_EQ(sent(), "1F 28 4C 04 00 53 00 00 53");
  RB_Port_Close(h);
}

TEST(StatusCommandTest, FirmwareVersionIsCutToTheBuffer) {
  test::SimulatedDevice printer;
  printer.device.Settings().identification = "ZV-58 V2.1";
  RB_HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);
  int32_t required = 0;
  // A null buffer of length 0 asks for the size alone. The size counts the terminating zero, hence
  // 1 for an empty text.
  ASSERT_EQ(RB_Printer_GetPrinterFirmwareVersion(h, nullptr, 0, &required), 1);
  EXPECT_EQ(required, 1);  // nothing identified yet
  RB_Proto_SetWorkEnabled(h, 1);
  ASSERT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, 0, nullptr, nullptr, 1), 1);
  char text[6] = "xxxxx";
  ASSERT_EQ(RB_Printer_GetPrinterFirmwareVersion(h, text, sizeof text, &required), 1);
  // The required size stays that of the full text, 10 characters and the zero, although the 6-byte
  // buffer receives five characters and its own zero.
  EXPECT_EQ(required, 11);
  EXPECT_STREQ(text, "ZV-58");
}

TEST(StatusCommandTest, BadHandlesGiveZero) {
  // A value that no open call in this test returned; together with nullptr it covers both kinds of
  // bad handle.
  const auto bad = reinterpret_cast<RB_HANDLE>(uintptr_t{0x9900});
  uint64_t u64 = 0;
  uint32_t u32 = 0;
  double d = 0;
  EXPECT_EQ(RB_Printer_GetPrinterStatusInfo(bad, &u64, &u64, &u64), 0);
  EXPECT_EQ(RB_Printer_GetPrinterReceivedInfo(nullptr, &u32, &u64), 0);
  EXPECT_EQ(RB_Printer_GetPrinterPrintedInfo(bad, &u32, &u64), 0);
  EXPECT_EQ(RB_Printer_GetPrinterResolutionInfo(bad, &u32, &u32, &u32), 0);
  EXPECT_EQ(RB_Printer_GetPrinterFirmwareVersion(bad, nullptr, 0, nullptr), 0);
  EXPECT_EQ(RB_Printer_GetPrinterLabelPositionAdjustmentInfo(bad, &d, &d, &u64), 0);
  EXPECT_EQ(RB_Printer_SetPrinterLabelPositionAdjustmentInfo(bad, 1, 1), 0);
  EXPECT_EQ(RB_Printer_ClearPrinterBuffer(bad), 0);
  EXPECT_EQ(RB_Printer_ClearPrinterError(bad), 0);
  EXPECT_EQ(RB_Pos_QueryRTStatus(bad, 10), 0u);
  EXPECT_EQ(RB_Pos_QueryPrintResult(bad, 10), 0);
}

TEST(HandshakeTest, AnswerIsCrc16Xmodem) {
  const uint8_t check[4] = {'1', '2', '3', '4'};
  EXPECT_EQ(ChallengeAnswer(check), 0xD789);  // CRC-16/XMODEM of "1234"
}

TEST(HandshakeTest, StatusReportModeOpensAfterTheHandshake) {
  test::SimulatedDevice printer;
  RB_HANDLE h = printer.Open(/*statusReportMode=*/1);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(printer.status.InReportMode());
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
  // clear-buffer twice, the identification request, then the challenge naming a serial line
  const std::string written = ToHex(printer.Written());
  EXPECT_EQ(written.rfind("10 05 FF 01 02 10 05 FF 01 02 03 FF 20 00", 0), 0u) << written;
  const auto bytes = printer.Written();
  ASSERT_GE(bytes.size(), 15u);
  // The challenge is 15 bytes long and has to be the last thing written, or this slice would start
  // in the wrong place.
  const std::vector<uint8_t> challenge(bytes.end() - 15, bytes.end());
  EXPECT_EQ(challenge[9], 3);  // serial
  // The resolution is already known after the open, because the type-1 handshake answer carries
  // it; the outputs not wanted may be null.
  uint32_t dpm = 0;
  RB_Printer_GetPrinterResolutionInfo(h, nullptr, nullptr, &dpm);
  EXPECT_EQ(dpm, 8u);
}

TEST(HandshakeTest, LabelAdjustmentRoundTrip) {
  test::SimulatedDevice printer;
  RB_HANDLE h = printer.Open(1);
  ASSERT_NE(h, nullptr);
  // Millimetres become dots at 8 per millimetre: -1.0 gives -8 and 2.5 gives 20. Reading them back
  // divides by 8 again.
  ASSERT_EQ(RB_Printer_SetPrinterLabelPositionAdjustmentInfo(h, -1.0, 2.5), 1);
  EXPECT_EQ(printer.status.LabelAdjustment1(), -8);
  EXPECT_EQ(printer.status.LabelAdjustment2(), 20);
  double a1 = 0, a2 = 0;
  uint64_t time = 0;
  ASSERT_EQ(RB_Printer_GetPrinterLabelPositionAdjustmentInfo(h, &a1, &a2, &time), 1);
  EXPECT_DOUBLE_EQ(a1, -1.0);
  EXPECT_DOUBLE_EQ(a2, 2.5);
  EXPECT_GT(time, 0u);
}

TEST(HandshakeTest, ASilentPrinterFailsTheOpenAfterSixAttempts) {
  test::SimulatedDevice printer;
  printer.status.Settings().silent = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(printer.Open(1), nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  size_t challenges = 0;
  const auto written = printer.Written();
  // Counts the challenge's three lead bytes. Writing the bound as i + 3 <= size avoids the
  // unsigned wrap that size - 3 would have on a short buffer.
  for (size_t i = 0; i + 3 <= written.size(); ++i) {
    challenges += written[i] == 0x1F && written[i + 1] == 0x28 && written[i + 2] == 0x63;
  }
  EXPECT_EQ(challenges, 6u);
  // A failed open must not leave its handle registered.
  EXPECT_EQ(KTHandleRegistry::Instance().Count(), 0);
}

TEST(HandshakeTest, ConnectionGoesInvalidAfterSixSilentSeconds) {
  test::SimulatedDevice printer;
  RB_HANDLE h = printer.Open(1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(6100));  // the six seconds themselves
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 0);
  printer.port.Deliver(Status(0, 0, 0, 0, 0, 2));  // a report revives it
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
}

TEST(RealTimeStatusTest, ReturnsTheFourBytesFirstLeastSignificant) {
  test::SimulatedDevice printer;
  const uint8_t bytes[4] = {0x16, 0x12, 0x32, 0x72};
  std::copy(bytes, bytes + 4, printer.status.Settings().realTimeStatus);
  RB_HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);
  // The first byte, 16, lands in bits 0-7 and the last, 72, in bits 24-31.
  EXPECT_EQ(RB_Pos_QueryRTStatus(h, 1000), 0x72321216u);
}

TEST(RealTimeStatusTest, ASilentPrinterGetsTheRequestEvery300Ms) {
  test::SimulatedDevice printer;
  printer.SetSilent(true);
  RB_HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Pos_QueryRTStatus(h, 1000), 0u);
  ExpectFailure(RB_ERROR_NO_ANSWER, "real-time status: the printer did not answer within 1000 ms");
  const std::string request = "10 04 01 10 04 02 10 04 03 10 04 04";
  EXPECT_EQ(ToHex(printer.Written()),
            request + " " + request + " " + request + " " + request);  // 0, 300, 600, 900 ms
}

TEST(PrintResultTest, IdsCycleFromZeroToNine) {
  test::SimulatedDevice printer;
  RB_HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);
  std::vector<int> ids;
  // Eleven queries are needed to see the id wrap from 9 back to 0.
  for (int i = 0; i < 11; ++i) {
    ASSERT_EQ(RB_Pos_QueryPrintResult(h, 1000), 1) << i;
    const auto written = printer.Written();
    // The id is sent low byte first, so the fourth byte from the end holds its whole value for
    // these small ids.
    ids.push_back(written[written.size() - 4]);  // the request ends with the id, 4 bytes
  }
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

TEST(PrintResultTest, AnOfflinePrinterConfirmsNothing) {
  test::SimulatedDevice printer;
  printer.status.Settings().offline = true;
  RB_HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Pos_QueryPrintResult(h, 1000), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_PRINTER_NOT_READY);
  EXPECT_EQ(
      std::string(RB_Library_GetLastErrorText()).rfind("print result: the printer is off-line", 0),
      0u)
      << RB_Library_GetLastErrorText();
  EXPECT_EQ(ToHex(printer.Written()), "10 04 01");  // stopped at the off-line status byte
}

TEST(PrintResultTest, ASilentPrinterTimesOut) {
  test::SimulatedDevice printer;
  printer.SetSilent(true);
  RB_HANDLE h = printer.Open();
  ASSERT_NE(h, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RB_Pos_QueryPrintResult(h, 400), 0);
  ExpectFailure(RB_ERROR_NO_ANSWER,
                "print result: printer status: the printer did not answer within 400 ms");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST(PrintResultTest, ReportModeConfirmsFromTheReply) {
  test::SimulatedDevice printer;
  RB_HANDLE h = printer.Open(1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Pos_QueryPrintResult(h, 1000), 1);
  // The request goes out without a status query first.
  const std::string written = ToHex(printer.Written());
  // Eleven bytes in hex with spaces between them take 11 * 3 - 1 = 32 characters; the final four
  // bytes are the id 0 of a first query.
  EXPECT_EQ(written.substr(written.size() - 32), "1D 28 48 06 00 30 30 00 00 00 00");
}

TEST(PrintResultTest, ReportModeFailsWhileThePrinterReportsAnError) {
  test::SimulatedDevice printer;
  printer.status.Settings().errorBits = 0x04;
  RB_HANDLE h = printer.Open(1);
  ASSERT_NE(h, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RB_Pos_QueryPrintResult(h, 5000), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_PRINTER_NOT_READY);
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Slack(std::chrono::seconds(1)))
      << "failed at once, without waiting its 5 s";
}

}  // namespace
}  // namespace zorvane
