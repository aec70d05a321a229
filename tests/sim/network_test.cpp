// The simulator's TCP and UDP ports on loopback: print data recorded byte-exact, the
// status-report handshake over TCP, the firmware protocol over UDP with its faults.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "HostWire.h"
#include "NetHost.h"
#include "support/Hex.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/TimeScale.h"

namespace zorvane {
namespace {

using test::SimProcess;
using test::SimSetup;
using test::ToHex;
using test::net::PortOf;
using test::net::Tcp;
using test::net::Udp;
namespace wire = test::wire;

// Starts the simulator with TCP or UDP ports on loopback and checks what a host sees there and
// what lands in the record file. A typical test asks for port 0, waits for the simulator to be
// ready, reads the real port from its "ready" line and only then opens a Tcp or Udp socket. TCP
// replies are read by exact byte counts, because a stream has no packet borders and whatever is
// left unread would shift the next check. UDP replies are compared as whole datagrams. Most tests
// go without the serial line, which this setup switches off.
SimSetup NetworkOnly() {
  SimSetup setup;
  setup.link = false;
  return setup;
}

// The same seed gives the same bytes in each run, so a failure can be repeated. The low 8 bits of
// each generated number are kept.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes)
    byte = static_cast<uint8_t>(random());
  return bytes;
}

// Waits until the file has `size` bytes (or 5 s passed) and returns its contents.
std::string WaitForFile(const std::string& path, size_t size) {
  // On time-out the contents so far are returned, not an error, so the caller's comparison fails
  // and shows how far the recording got.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string contents;
  while (true) {
    contents = test::ReadWholeFile(path);
    // The size is tested with "at least", so surplus bytes are returned too and fail the caller's
    // comparison.
    if (contents.size() >= size || std::chrono::steady_clock::now() > deadline) return contents;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(TcpPortTest, AnnouncesItsAddressAndPort) {
  // Port 0 lets the system pick a free port, which keeps simulators running at the same time from
  // colliding.
  SimProcess sim({"--tcp", "0", "--udp", "0"}, NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string tcp = sim.OutputAfter("ready tcp ");
  const std::string udp = sim.OutputAfter("ready udp ");
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(tcp.rfind("127.0.0.1:", 0), 0u) << tcp;
  EXPECT_EQ(udp.rfind("127.0.0.1:", 0), 0u) << udp;
  // PortOf also gives 0 when there is no colon, so a missing port fails here as well.
  EXPECT_NE(PortOf(tcp), 0);
  EXPECT_NE(PortOf(udp), 0);
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(TcpPortTest, RecordsPrintDataByteExact) {
  SimProcess sim({"--tcp", "0", "--record", "{dir}/record.bin"}, NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const uint16_t port = PortOf(sim.OutputAfter("ready tcp "));
  // Far more than one 4096-byte read's worth, followed by a short second session; the different
  // seeds keep the two parts distinguishable.
  const auto first = RandomBytes(300000, 1);
  const auto second = RandomBytes(777, 2);
  // Random data holds status requests too: each session takes the answers before it closes,
  // and the printer closes its side once it has everything.
  {
    Tcp host("127.0.0.1", port);
    ASSERT_TRUE(host.IsOpen());
    ASSERT_TRUE(host.Send(first));
    // True only if the printer closed its side in time. The second session starts after that,
    // which fixes the order of the two parts in the record.
    EXPECT_TRUE(host.FinishAndClose(5000));
  }
  {
    Tcp host("127.0.0.1", port);
    ASSERT_TRUE(host.Send(second));
    EXPECT_TRUE(host.FinishAndClose(5000));
  }
  // Both sessions go into one file, so 300000 + 777 = 300777 bytes are awaited.
  const std::string recorded = WaitForFile(sim.File("record.bin"), first.size() + second.size());
  std::string expected(first.begin(), first.end());
  expected.append(second.begin(), second.end());
  // Compared inside EXPECT_TRUE so that a failure prints the size and not 300 KB of binary data.
  EXPECT_TRUE(recorded == expected) << "recorded " << recorded.size() << " bytes";
}

TEST(TcpPortTest, ServesBesideTheSerialLineIntoOneRecord) {
  SimProcess sim({"--tcp", "0", "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // With the serial line on, its "ready" line comes before those of the network ports.
  EXPECT_EQ(sim.OutputLines().front(), "ready " + sim.Link());
  // O_NOCTTY keeps the simulator's terminal from becoming the test's controlling terminal.
  const int serial = open(sim.Link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(serial, 0);
  termios line{};
  tcgetattr(serial, &line);
  // Raw mode stops the terminal layer from echoing or translating bytes, which would alter what is
  // recorded.
  cfmakeraw(&line);
  cfsetspeed(&line, B9600);
  tcsetattr(serial, TCSANOW, &line);
  ASSERT_EQ(write(serial, "serial,", 7), 7);
  // Waiting for these 7 bytes before anything is sent over TCP settles the order in the shared
  // record; without it the two inputs could race.
  EXPECT_EQ(WaitForFile(sim.File("record.bin"), 7), "serial,");
  close(serial);
  Tcp host("127.0.0.1", PortOf(sim.OutputAfter("ready tcp ")));
  ASSERT_TRUE(host.Send({'t', 'c', 'p'}));
  EXPECT_EQ(WaitForFile(sim.File("record.bin"), 10), "serial,tcp");
}

// Reads one 8-byte status packet of any type, skipping nothing; empty on time-out.
std::vector<uint8_t> ReadStatus(Tcp& host, int timeoutMs) {
  // A partial packet is dropped, yet its bytes are already taken from the stream, so a caller
  // cannot simply try again.
  auto packet = host.Read(8, timeoutMs);
  return packet.size() == 8 ? packet : std::vector<uint8_t>{};
}

TEST(TcpPortTest, HandshakeSwitchesTheSessionToStatusReports) {
  SimProcess sim({"--tcp", "0", "--identification", "ZV TCP", "--report-level", "3",
                  "--status-interval", "200", "--info-bits", "0x41"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Tcp host("127.0.0.1", PortOf(sim.OutputAfter("ready tcp ")));
  ASSERT_TRUE(host.IsOpen());
  const uint8_t c[4] = {0xA5, 0x01, 0xFE, 0x7C};
  // Everything goes out in one send: two 5-byte commands, the identify request and the challenge.
  // The simulator has to find the borders itself and answer in that order.
  std::vector<uint8_t> opening = {0x10, 0x05, 0xFF, 0x01, 0x02, 0x10, 0x05, 0xFF, 0x01, 0x02};
  const auto identify = wire::Identify();
  const auto challenge = wire::Challenge(c, 2);
  opening.insert(opening.end(), identify.begin(), identify.end());
  opening.insert(opening.end(), challenge.begin(), challenge.end());
  ASSERT_TRUE(host.Send(opening));

  const auto identification = wire::FirmwarePacket(0x0020, 0, "ZV TCP");
  // Reading exactly this many bytes leaves the status packets behind it untouched for the reads
  // below.
  EXPECT_EQ(ToHex(host.Read(identification.size(), 2000)), ToHex(identification));
  const auto answer = ReadStatus(host, 2000);
  ASSERT_TRUE(wire::IsStatusPacket(answer, 0, 1)) << ToHex(answer);
  // The answer proves that the challenge was understood: bytes 1 and 2 hold the CRC-16 of its four
  // bytes, high byte first.
  EXPECT_EQ(answer[1] << 8 | answer[2], wire::Crc16Xmodem({c[0], c[1], c[2], c[3]}));
  const auto level = ReadStatus(host, 2000);
  ASSERT_TRUE(wire::IsStatusPacket(level, 0, 0)) << ToHex(level);
  // The value given with --info-bits comes back unchanged, and the level below is the one from
  // --report-level.
  EXPECT_EQ(level[2], 0x41);               // info status
  EXPECT_EQ(level[4] << 8 | level[5], 3);  // report level

  // Reports follow by themselves: status, received count (big-endian), printed count.
  const auto start = std::chrono::steady_clock::now();
  // Three packets of 8 bytes, starting at offsets 0, 8 and 16. The host sends nothing for them.
  const auto report = host.Read(24, 2000);
  ASSERT_EQ(report.size(), 24u);
  // One 200 ms interval plus an allowance for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(200) + test::Slack(std::chrono::milliseconds(800)));
  EXPECT_TRUE(wire::IsStatusPacket(report, 0, 0)) << ToHex(report);
  ASSERT_TRUE(wire::IsStatusPacket(report, 8, 3)) << ToHex(report);
  ASSERT_TRUE(wire::IsStatusPacket(report, 16, 2)) << ToHex(report);
  const uint32_t received =
      uint32_t(report[9]) << 24 | report[10] << 16 | report[11] << 8 | report[12];
  // The count covers every byte received, commands included, not just printable data.
  EXPECT_EQ(received, opening.size());
}

TEST(TcpPortTest, ConfirmsPrintResults) {
  SimProcess sim({"--tcp", "0"}, NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Tcp host("127.0.0.1", PortOf(sim.OutputAfter("ready tcp ")));
  // The bytes 06 00 are a length, low byte first: six bytes follow, of which the last four (07 00
  // 00 00) are an identifier. The answer returns these four after 37 22 and ends with a zero.
  ASSERT_TRUE(host.Send({'h', 'i', 0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, 0x07, 0, 0, 0}));
  EXPECT_EQ(ToHex(host.Read(7, 2000)), "37 22 07 00 00 00 00");
  ASSERT_TRUE(host.Send({0x10, 0x04, 0x01}));
  // A plain status request still gets a single byte. Had the confirmation been longer than 7
  // bytes, its rest would turn up here instead.
  EXPECT_EQ(ToHex(host.Read(1, 2000)), "16");
}

TEST(UdpPortTest, AnswersEachSenderAtItsOwnPort) {
  SimProcess sim({"--udp", "0", "--identification", "ZV UDP", "--flash-pattern", "4096"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const uint16_t port = PortOf(sim.OutputAfter("ready udp "));
  Udp first, second;
  ASSERT_TRUE(first.IsOpen() && second.IsOpen());
  // Both requests are sent before either reply is read, so the simulator has two senders to keep
  // apart.
  ASSERT_TRUE(first.SendTo(wire::Identify(), "127.0.0.1", port));
  ASSERT_TRUE(second.SendTo(wire::FirmwarePacket(0x002C, 0x100), "127.0.0.1", port));

  std::vector<uint8_t> reply;
  std::string from;
  ASSERT_TRUE(first.Receive(reply, 2000, &from));
  EXPECT_EQ(ToHex(reply), ToHex(wire::FirmwarePacket(0x0020, 0, "ZV UDP")));
  EXPECT_EQ(from, "127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(second.Receive(reply, 2000));
  std::string block;
  for (uint32_t i = 0x100; i < 0x200; ++i)
    block += static_cast<char>(i * 7 + i / 256);
  EXPECT_EQ(ToHex(reply), ToHex(wire::FirmwarePacket(0x002C, 0x100, block)));
  EXPECT_FALSE(first.Receive(reply, 100));  // each reply went to its own sender only
}

TEST(UdpPortTest, LosesAndCorruptsDatagramsWhenAsked) {
  // The undisturbed reply equals the request byte for byte, so one packet serves as both. The
  // delay case below confirms this, which shows that the silence in the first case comes from the
  // dropping.
  const auto expected = wire::FirmwarePacket(0x002F, 0);
  {
    SimProcess sim({"--udp", "0", "--drop-replies", "1"}, NetworkOnly());
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    Udp host;
    ASSERT_TRUE(host.SendTo(expected, "127.0.0.1", PortOf(sim.OutputAfter("ready udp "))));
    std::vector<uint8_t> reply;
    EXPECT_FALSE(host.Receive(reply, 300)) << ToHex(reply);
  }
  {
    SimProcess sim({"--udp", "0", "--corrupt-bytes", "1"}, NetworkOnly());
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    Udp host;
    ASSERT_TRUE(host.SendTo(expected, "127.0.0.1", PortOf(sim.OutputAfter("ready udp "))));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(host.Receive(reply, 2000));
    ASSERT_EQ(reply.size(), expected.size());
    for (size_t i = 0; i < reply.size(); ++i)
      EXPECT_NE(reply[i], expected[i]) << "byte " << i;
  }
  {
    SimProcess sim({"--udp", "0", "--delay-replies", "300"}, NetworkOnly());
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    Udp host;
    // Taken before the send, so the measured time includes the whole delay; 290 instead of 300
    // leaves room for timer rounding.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.SendTo(expected, "127.0.0.1", PortOf(sim.OutputAfter("ready udp "))));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(host.Receive(reply, 2000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_EQ(ToHex(reply), ToHex(expected));
  }
}

}  // namespace
}  // namespace zorvane
