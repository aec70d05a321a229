// The worker's building blocks and the flash-list writer, called directly on the test's thread
// (the worker then emits its signals straight to the recorder).
#include <gtest/gtest.h>

#include "WorkObject.h"
#include "WorkerHarness.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

constexpr uint16_t kCmdFlashWrite = 0x0031;

// The port opens at 115200 and the update rate is also 115200, so no baud rate messages are
// expected. With no element to write, the finished signal still comes, but the outcome is Failed.
TEST(WorkObjectTest, WriteFlashWithAnEmptyListOpensAndClosesThePort) {
  SimProcess sim({"--baud", "115200", "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  WorkObject worker;
  WorkerEvents events(&worker);
  const QString link = QString::fromStdString(sim.Link());

  worker.doWriteFlash(SerialPort(sim.Link(), 115200), Proto(115200), {});
  EXPECT_EQ(events.Messages(),
            (QStringList{"Opening Port ... " + link, "Open Port Success " + link}));
  EXPECT_EQ(events.Finished(), QStringList{"onWriteFlashFinished"});
  EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  EXPECT_EQ(worker.handle(), nullptr);
  EXPECT_EQ(LiveHandles(), 0);
  // An empty record shows that nothing was sent to the device, which the message list alone could
  // not prove.
  EXPECT_EQ(zorvane::test::ReadWholeFile(sim.File("record.bin")), "");
}

TEST(WorkObjectTest, WriteFlashStopsAtTheFirstElementThatFails) {
  SimProcess sim({"--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  WorkObject worker;
  WorkerEvents events(&worker);
  // The simulator ignores writes beyond 64 MiB, so the second element never gets a reply.
  const QList<KTWriteFlashParameters> list = {
      {kCmdFlashWrite, 0x100, "/fonts/a.bin", TestBytes(300, 1)},
      {kCmdFlashWrite, 0x7FFFFF00, "/fonts/b.bin", TestBytes(100, 2)},
      {kCmdFlashWrite, 0x800, "/fonts/c.bin", TestBytes(50, 3)},
  };

  // The port starts at 9600 and the update rate is 115200, so the writes sit between two rate
  // changes. A maxRetry of 2 means two attempts in total, not two more after the first.
  worker.doWriteFlash(SerialPort(sim.Link(), 9600), Proto(115200, 150, 2), list);
  const QStringList expected = {
      "Opening Port ... " + QString::fromStdString(sim.Link()),
      "Open Port Success " + QString::fromStdString(sim.Link()),
      "Changing Device Baudrate To 115200",
      "Change Device Baudrate To 115200 Success",
      "Set Local Baudrate To 115200 Success",
      "a.bin...0.00%",
      "a.bin...85.33%",
      "Download Success",
      "b.bin...0.00%",
      "b.bin...0.00% no answer, retrying (attempt 2 of 2)",
      // back to the start rate although the list failed
      "Changing Device Baudrate To 9600",
      "Change Device Baudrate To 9600 Success",
      "Set Local Baudrate To 9600 Success",
  };
  // a.bin has 300 bytes and goes out in packets of up to 256, so its second progress text is 256 /
  // 300 = 85.33%. The texts carry the file name without its folder.
  EXPECT_EQ(events.Messages(), expected);
  EXPECT_EQ(events.Finished(), QStringList{"onWriteFlashFinished"});
  EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  EXPECT_EQ(worker.handle(), nullptr);
  EXPECT_EQ(LiveHandles(), 0);
  // The first element whole, the second in both attempts, the third never.
  const std::vector<SentPacket> writes = {{kCmdFlashWrite, 0x100, 256},
                                          {kCmdFlashWrite, 0x200, 44},
                                          {kCmdFlashWrite, 0x7FFFFF00, 100},
                                          {kCmdFlashWrite, 0x7FFFFF00, 100}};
  // The para field is the flash address and advances by the bytes already sent: 0x100 + 256 =
  // 0x200 for the last 44 bytes. A retry repeats the same address and length.
  EXPECT_EQ(RecordedPackets(sim.File("record.bin"), kCmdFlashWrite), writes);
}

TEST(WorkObjectTest, PacketSizeFromTheIdentification) {
  struct Case {
    const char* identification;  // null: the device does not answer
    // -1 stands for no answer or an answer without the key, 0 for a key whose value is not a whole
    // number.
    int size;
  };
  // The key is matched in any letter case but only in the spelling PaketSize. "12ab" counts as no
  // number rather than as 12.
  const Case cases[] = {
      {"Model:ZV-SIM58 Firmware:2.4.1 PaketSize:1024", 1024},
      {"Model:X paketsize: 512 ", 512},
      {"PAKETSIZE:2048", 2048},
      {"Model:X PaketSize:12ab", 0},
      {"Model:X PaketSize:", 0},
      {"Model:X PacketSize:512", -1},
      {nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identification != nullptr ? c.identification : "(silent)");
    // The identification is fixed when the simulator starts, so each case runs its own process.
    // The silent case passes "-" in place of the null pointer and is made silent by
    // --drop-replies.
    SimProcess sim({"--identification", c.identification != nullptr ? c.identification : "-",
                    "--drop-replies", c.identification != nullptr ? "0" : "1"});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    WorkObject worker;
    worker.doOpenPort(SerialPort(sim.Link(), 9600), Proto(115200));
    ASSERT_NE(worker.handle(), nullptr);
    EXPECT_EQ(worker.doGetPacketSize(0xFF, 1000, 300), c.size);
    // doOpenPort leaves the handle with the worker, so the test has to close it; doWriteFlash
    // closes its own.
    worker.closePort();
    EXPECT_EQ(worker.handle(), nullptr);
    EXPECT_EQ(LiveHandles(), 0);
  }
}

TEST(WorkObjectTest, SendAndReceiveDataNeedAnOpenPort) {
  WorkObject worker;
  WorkerEvents events(&worker);
  uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(worker.doSendData(0xFF, 0x2E, 0, 4, data, 256, 1, 100, 100, 1, "x..."));
  EXPECT_EQ(worker.doRecvData(0xFF, 0x2C, 0, 4, 1, 100, 100, 1), QByteArray());
  EXPECT_FALSE(worker.doChangeBaudrate(0xFF, 100, 100, 115200));
  EXPECT_EQ(worker.doGetPacketSize(0xFF, 100, 100), -1);
  // Only the rate change reports anything: it announces itself before it finds that no port is
  // open. The other three calls fail through their return values alone.
  EXPECT_EQ(events.Messages(), (QStringList{"Changing Device Baudrate To 115200",
                                            "Change Device Baudrate To 115200 Failed"}));
}

// The callback is static and finds its worker through the context pointer. A null text arrives as
// an empty message, and a null context drops the text without a crash.
TEST(WorkObjectTest, BootMessagesReachOnMessage) {
  WorkObject worker;
  WorkerEvents events(&worker);
  WorkObject::onDownloadBootMessage("boot loader: 42%", &worker);
  WorkObject::onDownloadBootMessage(nullptr, &worker);
  WorkObject::onDownloadBootMessage("nobody listens", nullptr);
  EXPECT_EQ(events.Messages(), (QStringList{"boot loader: 42%", ""}));
}

}  // namespace
}  // namespace duskforge::test
