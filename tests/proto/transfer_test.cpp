// The exported transfer primitives against an in-process simulated device.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "support/PollUntil.h"
#include "support/SimulatedDevice.h"
#include "support/TimeScale.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

using test::SimulatedDevice;
using Clock = std::chrono::steady_clock;

// The transfer primitives send nothing while the work flag is 0, so SetUp turns it on once the
// port is open. Tests about a disabled handle clear it again.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(sim.Open(), nullptr);
    RB_Proto_SetWorkEnabled(h(), 1);
  }
  RB_HANDLE h() { return sim.handle(); }
  SimulatedDevice sim;
};

TEST_F(TransferTest, ExchangeCopiesTheReplyAndItsLength) {
  sim.device.Settings().identification = "ZV-SIM PaketSize:512";
  uint8_t reply[64] = {};
  // Starts at -1 so that a length the call did not store cannot pass for one it did.
  int32_t length = -1;
  const auto* data = reinterpret_cast<const uint8_t*>("DEVICE??");
  ASSERT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(h(), 0xFF, 0x0020, 0, 8, data, 1000, 1000,
                                                         64, reply, &length, 3),
            1);
  EXPECT_EQ(length, 20);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 20), "ZV-SIM PaketSize:512");
}

// The length reported is what was copied, 4, and not the full size of the reply, so a caller
// cannot learn from it that something was cut off.
TEST_F(TransferTest, ASmallReplyBufferGetsTheFirstBytes) {
  uint8_t reply[4] = {};
  int32_t length = -1;
  ASSERT_EQ(RB_Proto_CommunicationTest(h(), 0xFF, 1000, 1000, 4, reply, &length, 1), 1);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 4), "Mode");
}

TEST_F(TransferTest, AReplyWithAnotherParaDoesNotEndTheWaitAndStaysQueued) {
  // A device that answers with the right cmd but the wrong para.
  sim.port.OnWrite([this](const std::vector<uint8_t>&) {
    // Every write gets this same packet, whatever was asked. It fails the first call, which wants
    // 0x200, and satisfies the second, which wants 0x300.
    sim.port.Deliver(BuildProtoPacket(0xFF, 0x002C, 0x300, nullptr, 0));
  });
  int32_t length = -1;
  const auto start = Clock::now();
  EXPECT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(h(), 0xFF, 0x002C, 0x200, 0, nullptr, 100,
                                                         50, 0, nullptr, &length, 1),
            0);
  // Shows that the wrong reply did not cut the wait short: the single attempt ran through its 50
  // ms.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(length, -1);  // untouched on failure
  {
    // The inner block releases this reference before the next primitive is called.
    HandleRef handle(h());
    EXPECT_EQ(handle->Receiver().QueueSize(), 1u);  // kept until the next primitive starts
  }
  EXPECT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(h(), 0xFF, 0x002C, 0x300, 0, nullptr, 100,
                                                         50, 0, nullptr, &length, 1),
            1);
  EXPECT_EQ(length, 0);
}

// The last argument counts attempts in all, not repeats after the first: 3 gives three requests.
TEST_F(TransferTest, AttemptsAreRepeatedUpToMaxRetry) {
  sim.SetSilent(true);
  EXPECT_EQ(RB_Proto_ClearParameters(h(), 0xFF, 100, 20, 3), 0);
  EXPECT_EQ(sim.Requests().size(), 3u);
}

TEST_F(TransferTest, ALostReplyIsRecoveredByTheNextAttempt) {
  int replies = 0;
  // Returning true drops a reply. Only the first is lost, so the device sees two requests and the
  // second is answered.
  sim.DropRepliesWhen([&](const std::vector<uint8_t>&) { return ++replies == 1; });
  EXPECT_EQ(RB_Proto_ClearParameters(h(), 0xFF, 100, 50, 3), 1);
  EXPECT_EQ(sim.Requests().size(), 2u);
}

// The reply for offset 0x300 with its start byte damaged: the receiver starts at the 0x03 in
// its para, and the next attempt's reply completes a false header that checks out and claims
// 0x2EFF data bytes. The attempt that timed out gives that up, so the retry gets its reply.
TEST_F(TransferTest, AReplyWithADamagedStartByteIsRecoveredByTheNextAttempt) {
  int replies = 0;
  sim.DropRepliesWhen([&](std::vector<uint8_t>& reply) {
    // From the 0x03 in the para on, the held bytes are 03 00 00 00 00 D1 00. The next reply adds
    // 03 FF 2E, whose FF 2E lands in the length field, low byte first, as 0x2EFF. The XOR of those
    // ten bytes is 0, which the following 00 matches.
    if (++replies == 1) reply[0] = 0x43;
    return false;
  });
  const std::vector<uint8_t> block(256, 0x5A);
  ASSERT_EQ(
      RB_Proto_SendDataWithRetry(h(), 0xFF, 0x002E, 0x300, 256, block.data(), 256, 100, 100, 3), 1);
  EXPECT_EQ(sim.Requests().size(), 2u);
}

// A reply that arrives for the request but fails its check ends the attempt at once: the next
// request goes out without waiting for the reply time-out (a minute here, far beyond the test's
// own limit), and the failure says "damaged reply".
struct DamagedReply {
  // Becomes part of the test's name through the lambda below, so it must keep to letters and
  // digits.
  const char* label;
  size_t byte;  // the reply byte that is changed
};

class DamagedReplyTest : public TransferTest, public ::testing::WithParamInterface<DamagedReply> {};

// Only the first reply is damaged, so two requests must be enough. The long time-out is the proof:
// an attempt that waited for it would not finish in the test's time.
TEST_P(DamagedReplyTest, TheRequestIsSentAgainAtOnce) {
  // The reply needs at least three data bytes, because one of the cases changes byte 14 and the
  // data starts at byte 12.
  sim.device.Settings().identification = "ZV-SIM damaged-reply test";
  int replies = 0;
  sim.DropRepliesWhen([&](std::vector<uint8_t>& reply) {
    if (++replies == 1) reply.at(GetParam().byte) ^= 0x40;
    return false;
  });
  uint8_t reply[64] = {};
  int32_t length = 0;
  ASSERT_EQ(RB_Proto_CommunicationTest(h(), 0xFF, 1000, 60000, sizeof reply, reply, &length, 2), 1);
  EXPECT_EQ(sim.Requests().size(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), static_cast<size_t>(length)),
            "ZV-SIM damaged-reply test");
}

// Here the damage hits every reply, so all three attempts are used up. A null reply buffer and a
// null length are accepted with a capacity of 0.
TEST_P(DamagedReplyTest, TheLastAttemptSaysDamagedReply) {
  sim.DropRepliesWhen([&](std::vector<uint8_t>& reply) {
    reply.at(GetParam().byte) ^= 0x40;
    return false;
  });
  EXPECT_EQ(RB_Proto_CommunicationTest(h(), 0xFF, 1000, 60000, 0, nullptr, nullptr, 3), 0);
  EXPECT_EQ(sim.Requests().size(), 3u);
  EXPECT_NE(std::string(RB_Library_GetLastErrorText()).find("damaged reply"), std::string::npos)
      << RB_Library_GetLastErrorText();
}

// The bytes cover the header, both checks and the data. Changing byte 9, the high byte of the
// length, by 0x40 adds 16384 to the length claimed; the header check has to catch that, or the
// receiver would wait for data that never comes.
INSTANTIATE_TEST_SUITE_P(Replies, DamagedReplyTest,
                         ::testing::Values(DamagedReply{"DataByte", 14},
                                           DamagedReply{"DataCheck", 11},
                                           DamagedReply{"HeaderCheck", 10},
                                           DamagedReply{"SendHead", 1}, DamagedReply{"Length", 9}),
                         [](const auto& item) { return std::string(item.param.label); });

// 768 bytes make three packets. One damaged reply repeats all three, not just the second, which
// gives 3 + 3 = 6 requests. The counter runs on, so the second burst is answered undamaged.
TEST_F(TransferTest, ADamagedReplyInAWriteBurstSendsTheBurstAgainAtOnce) {
  int replies = 0;
  sim.DropRepliesWhen([&](std::vector<uint8_t>& reply) {
    if (++replies == 2) reply.at(10) ^= 0x01;  // the second packet's reply: its header check
    return false;
  });
  const std::vector<uint8_t> block(768, 0x5A);
  ASSERT_EQ(
      RB_Proto_SendDataWithRetry(h(), 0xFF, 0x002E, 0, 768, block.data(), 256, 1000, 60000, 2), 1);
  EXPECT_EQ(sim.Requests().size(), 6u);
}

// A damaged packet that answers another request (another para) does not end the wait.
TEST_F(TransferTest, ADamagedPacketForAnotherRequestIsNoReason) {
  sim.port.OnWrite([this](const std::vector<uint8_t>&) {
    std::vector<uint8_t> other = BuildProtoPacket(0xFF, 0x002C, 0x300, nullptr, 0);
    // Makes the header check fail but leaves the para at 0x300, which is how the packet is seen
    // not to belong to the request for 0x200. The attempt then times out and reports "no valid
    // reply", not "damaged reply".
    other[1] ^= 0x20;
    sim.port.Deliver(other);
  });
  EXPECT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(h(), 0xFF, 0x002C, 0x200, 0, nullptr, 100,
                                                         50, 0, nullptr, nullptr, 1),
            0);
  EXPECT_NE(std::string(RB_Library_GetLastErrorText()).find("no valid reply"), std::string::npos)
      << RB_Library_GetLastErrorText();
}

TEST_F(TransferTest, WithWorkDisabledNothingIsWritten) {
  RB_Proto_SetWorkEnabled(h(), 0);
  const uint8_t data[4] = {1, 2, 3, 4};
  uint8_t buffer[4];
  EXPECT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(h(), 0xFF, 0x0020, 0, 0, nullptr, 100, 100,
                                                         0, nullptr, nullptr, 3),
            0);
  EXPECT_EQ(RB_Proto_SendDataWithRetry(h(), 0xFF, 0x002E, 0, 4, data, 256, 100, 100, 3), 0);
  EXPECT_EQ(RB_Proto_RecvDataWithRetry(h(), 0xFF, 0x002C, 0, 100, 100, 4, buffer, nullptr, 3), 0);
  EXPECT_TRUE(sim.Written().empty());
}

// RB_Proto_SetWorkEnabled returns 0 for an unknown handle and for success alike, so its result
// tells nothing; the flag has to be read back with RB_Proto_IsWorkEnabled.
TEST_F(TransferTest, UnknownHandlesFailAtOnce) {
  const auto unknown = reinterpret_cast<RB_HANDLE>(uintptr_t{0x5500});
  EXPECT_EQ(RB_Proto_SendPackageAndRecvResponseWithRetry(unknown, 0xFF, 0x0020, 0, 0, nullptr, 100,
                                                         100, 0, nullptr, nullptr, 3),
            0);
  EXPECT_EQ(RB_Proto_IsWorkEnabled(unknown), 0);
  EXPECT_EQ(RB_Proto_SetWorkEnabled(unknown, 1), 0);
  EXPECT_EQ(RB_Proto_IsWorkEnabled(h()), 1);
  EXPECT_EQ(RB_Proto_SetWorkEnabled(h(), 1), 0);  // 0 also on success
}

// The para is the start address plus the offset in the block, here in steps of 0x100 from 0x8000.
// 1000 bytes give three packets of 256 and one of 232.
TEST_F(TransferTest, WriteBurstSplitsTheBlockIntoPacketsAndAwaitsEveryReply) {
  std::vector<uint8_t> block(1000);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(
      RB_Proto_SendDataWithRetry(h(), 0xFF, 0x0031, 0x8000, 1000, block.data(), 256, 500, 500, 2),
      1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 4u);
  const uint32_t paras[4] = {0x8000, 0x8100, 0x8200, 0x8300};
  const size_t lengths[4] = {256, 256, 256, 232};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(requests[i].para, paras[i]);
    EXPECT_EQ(requests[i].data.size(), lengths[i]);
  }
  EXPECT_EQ(std::vector<uint8_t>(sim.device.FlashImage().begin() + 0x8000,
                                 sim.device.FlashImage().begin() + 0x8000 + 1000),
            block);
}

TEST_F(TransferTest, AWriteBurstMissingOneReplyIsSentAgainWhole) {
  int replies = 0;
  // Loses the third reply of the first burst only. The whole burst of four goes out again, not the
  // one packet without an answer, hence 4 + 4 = 8 requests.
  sim.DropRepliesWhen([&](const std::vector<uint8_t>&) { return ++replies == 3; });
  std::vector<uint8_t> block(1000, 0x11);
  ASSERT_EQ(RB_Proto_SendDataWithRetry(h(), 0xFF, 0x0031, 0, 1000, block.data(), 256, 500, 50, 3),
            1);
  EXPECT_EQ(sim.Requests().size(), 8u);
}

// Steps of zero bytes would never get through the block, so the call fails before it writes.
TEST_F(TransferTest, APacketSizeOfZeroIsRefused) {
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(RB_Proto_SendDataWithRetry(h(), 0xFF, 0x0031, 0, 4, data, 0, 100, 100, 1), 0);
  EXPECT_TRUE(sim.Written().empty());
}

TEST_F(TransferTest, AnEmptyBlockSucceedsWithoutSending) {
  EXPECT_EQ(RB_Proto_SendDataWithRetry(h(), 0xFF, 0x0031, 0, 0, nullptr, 256, 100, 100, 1), 1);
  EXPECT_TRUE(sim.Written().empty());
}

// The second request reads a full 256 bytes from 0x1100, of which 44 are kept. The count stored is
// therefore the 300 asked for, not the 512 that arrived.
TEST_F(TransferTest, ReadBurstRequests256ByteSpansAndKeepsRequestOrder) {
  sim.device.SetFlashImage(sim::FirmwareDevice::PatternImage(0x2000));
  std::vector<uint8_t> buffer(300);
  uint32_t received = 0;
  ASSERT_EQ(RB_Proto_RecvDataWithRetry(h(), 0xFF, 0x002C, 0x1000, 500, 500, 300, buffer.data(),
                                       &received, 2),
            1);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].para, 0x1000u);
  EXPECT_EQ(requests[1].para, 0x1100u);
  EXPECT_TRUE(requests[1].data.empty());
  EXPECT_EQ(received, 300u);
  const auto& flash = sim.device.FlashImage();
  EXPECT_EQ(buffer, std::vector<uint8_t>(flash.begin() + 0x1000, flash.begin() + 0x1000 + 300));
}

TEST_F(TransferTest, ClearingWorkEnabledEndsAWaitPromptly) {
  sim.SetSilent(true);
  // Taken before the thread starts; otherwise the request could already be counted here and the
  // thread would wait for a further one.
  const size_t before = sim.Written().size();
  std::thread canceller([&] {
    // Once the request went out: the call is waiting for its answer.
    test::PollUntil([&] { return sim.Written().size() > before; });
    RB_Proto_SetWorkEnabled(h(), 0);
  });
  const auto start = Clock::now();
  // Clearing the flag has to end the retries as well as the current wait, since 20 attempts of 60
  // s are allowed.
  EXPECT_EQ(RB_Proto_ClearParameters(h(), 0xFF, 1000, 60000, 20), 0);
  EXPECT_LT(Clock::now() - start, test::Slack(std::chrono::seconds(10)));  // not its 60 s wait
  canceller.join();
}

TEST_F(TransferTest, ClosingThePortEndsAWaitPromptly) {
  sim.SetSilent(true);
  const size_t before = sim.Written().size();
  std::thread closer([&] {
    // Once the request went out: the call is waiting for its answer.
    test::PollUntil([&] { return sim.Written().size() > before; });
    // Closing the port must likewise end both the wait and the remaining attempts, though the work
    // flag stays set.
    sim.port.Close();
  });
  const auto start = Clock::now();
  EXPECT_EQ(RB_Proto_ClearParameters(h(), 0xFF, 1000, 60000, 20), 0);
  EXPECT_LT(Clock::now() - start, test::Slack(std::chrono::seconds(10)));  // not its 60 s wait
  // The thread uses locals of this test by reference, so it has to finish before they go.
  closer.join();
}

}  // namespace
}  // namespace zorvane
