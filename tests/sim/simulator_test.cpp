// The printer simulator as a program: its pseudo-terminal, line rate, recording, hang-up and
// clean stop, driven through a plain terminal file descriptor.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "FaultInjector.h"
#include "HostWire.h"
#include "Sha256.h"
#include "support/Hex.h"
#include "support/SimProcess.h"
#include "support/TimeScale.h"

namespace zorvane {
namespace {

using test::SimProcess;
using test::ToHex;

// Checks the digest and fault-injection helpers directly, then drives the simulator process
// through its pseudo-terminal as a host would. The terminal tests start a SimProcess with the
// options under test, open its link with Line at a chosen rate, and exchange raw bytes or firmware
// packets. Rates matter on both ends: bytes written at a rate other than the simulator's are
// dropped. Timing checks measure from the host side with a steady clock.
TEST(Sha256Test, KnownDigests) {
  const std::string abc = "abc";
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(sim::Sha256Hex(nullptr, 0),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sim::Sha256Hex(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes plus the padding bit and the 8-byte length no longer fit one 64-byte block, so
  // the digest has to run over a second one.
  EXPECT_EQ(sim::Sha256Hex(reinterpret_cast<const uint8_t*>(twoBlocks.data()), twoBlocks.size()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(FaultInjectorTest, TheSameSeedGivesTheSameFaults) {
  auto run = [](uint64_t seed) {
    // A new injector for each run restarts the random sequence from the seed; sharing one would
    // make the second trace continue the first.
    sim::FaultInjector faults({seed, 0.2, 0.05, 0});
    std::string trace;
    for (int i = 0; i < 200; ++i) {
      // Zero bytes make a corrupted reply visible in the hex trace. Pass may change the vector, so
      // it is rebuilt each round.
      std::vector<uint8_t> reply(12, 0x00);
      trace += faults.Pass(reply) ? ToHex(reply) : "lost";
    }
    return trace;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

// A host end of the line: raw mode at a given rate.
class Line {
 public:
  Line(const std::string& path, speed_t speed) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~Line() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    // Marks the descriptor as gone, so a Close in the test followed by the destructor does not
    // close the same number twice.
    fd_ = -1;
  }
  bool IsOpen() const { return fd_ >= 0; }
  void Write(const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves this helper alone; the calling test carries on.
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `count` bytes came or `timeoutMs` passed.
  std::vector<uint8_t> Read(size_t count, int timeoutMs) {
    std::vector<uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
      // The remaining time is worked out anew each round, so the time-out covers the whole read
      // and does not restart with each arriving piece.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      uint8_t buffer[512];
      // Capping the request at the missing count leaves later bytes in the terminal for the next
      // Read.
      const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

 private:
  int fd_ = -1;
};

using test::wire::FirmwarePacket;
using test::wire::Identify;

TEST(SimulatorTest, AnswersOnItsLinkAndStopsCleanly) {
  SimProcess sim({"--identification", "TEST PaketSize:256"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Line line(sim.Link(), B9600);
  ASSERT_TRUE(line.IsOpen());
  line.Write(Identify());
  const auto reply = line.Read(12 + 18, 2000);
  const std::string text = "TEST PaketSize:256";
  EXPECT_EQ(ToHex(reply), ToHex(FirmwarePacket(0x0020, 0, text)));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimulatorTest, RecordsEveryByteReceived) {
  SimProcess sim({"--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready());
  Line line(sim.Link(), B9600);
  line.Write({0x1B, 0x40, 'h', 'i'});
  line.Read(1, 200);  // give it time to take the bytes
  sim.Stop();
  EXPECT_EQ(test::ReadWholeFile(sim.File("record.bin")), "\x1B@hi");
}

TEST(SimulatorTest, BytesSentAtAnotherRateAreLost) {
  SimProcess sim({"--baud", "115200"});
  ASSERT_TRUE(sim.Ready());
  Line wrong(sim.Link(), B9600);
  wrong.Write(Identify());
  EXPECT_TRUE(wrong.Read(12, 300).empty());
  wrong.Close();
  Line right(sim.Link(), B115200);
  right.Write(Identify());
  EXPECT_EQ(right.Read(12, 2000).size(), 12u);
}

TEST(SimulatorTest, SwitchesItsRateAfterAnsweringTheChangeRequest) {
  SimProcess sim;
  ASSERT_TRUE(sim.Ready());
  Line line(sim.Link(), B9600);
  line.Write(FirmwarePacket(0x002B, 115200));
  // The confirmation still arrives at 9600, so the simulator has to send it before changing its
  // own rate. This line stays at 9600, which is why the next request gets no answer.
  EXPECT_EQ(ToHex(line.Read(12, 2000)), ToHex(FirmwarePacket(0x002B, 115200)));
  line.Write(Identify());  // still at 9600 on this side: lost
  EXPECT_TRUE(line.Read(12, 300).empty());
}

TEST(SimulatorTest, PacesRepliesAtTheLineRate) {
  SimProcess sim({"--line-rate", "--baud", "9600", "--flash-pattern", "4096"});
  ASSERT_TRUE(sim.Ready());
  Line line(sim.Link(), B9600);
  const auto start = std::chrono::steady_clock::now();
  line.Write(FirmwarePacket(0x002C, 0));
  EXPECT_EQ(line.Read(12 + 256, 3000).size(), 268u);
  // 12 request bytes and 268 reply bytes at 10 bits each take 292 ms at 9600 baud.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(280));
}

// Status reports keep their period while a long paced input is still arriving.
TEST(SimulatorTest, StatusReportsDoNotWaitForPacedInput) {
  SimProcess sim({"--line-rate", "--baud", "1200", "--status-interval", "300"});
  ASSERT_TRUE(sim.Ready());
  Line line(sim.Link(), B1200);
  const uint8_t c[4] = {0x11, 0x22, 0x33, 0x44};
  line.Write(test::wire::Challenge(c, 3));
  const auto answer = line.Read(16, 3000);  // the answer and a first report
  ASSERT_EQ(answer.size(), 16u);
  ASSERT_TRUE(test::wire::IsStatusPacket(answer, 0, 1)) << ToHex(answer);
  const uint16_t expected = test::wire::Crc16Xmodem({c[0], c[1], c[2], c[3]});
  EXPECT_EQ(answer[1] << 8 | answer[2], expected);
  // 1200 bytes take ten seconds to come through at 1200 baud.
  line.Write(std::vector<uint8_t>(1200, 0x00));
  const auto start = std::chrono::steady_clock::now();
  const auto report = line.Read(8, 2000);
  ASSERT_EQ(report.size(), 8u) << "no status report while the input was arriving";
  // Within its 300 ms period, not after the ten seconds of input.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(300) + test::Slack(std::chrono::milliseconds(1200)));
  EXPECT_TRUE(test::wire::IsStatusPacket(report, 0, 0)) << ToHex(report);
}

TEST(SimulatorTest, HangsUpAfterTheGivenNumberOfBytes) {
  SimProcess sim({"--hangup-after", "4"});
  ASSERT_TRUE(sim.Ready());
  Line line(sim.Link(), B9600);
  line.Write({1, 2, 3, 4});
  EXPECT_TRUE(line.Read(1, 1000).empty());  // the line is dead: reads end at once or time out
  // Hanging up ends the line but not the process, which still has to stop with status 0.
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_NE(sim.Log().find("hanging up after 4 bytes"), std::string::npos);
}

}  // namespace
}  // namespace zorvane
