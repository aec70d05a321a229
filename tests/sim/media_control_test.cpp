// The simulator's media control: a test takes the paper out or opens the cover through a FIFO;
// the real-time status, the status reports and the print-result answer follow, and data sent
// while the printer cannot print does not come out.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostWire.h"
#include "NetHost.h"
#include "support/Hex.h"
#include "support/SimProcess.h"

namespace zorvane {
namespace {

using test::SimProcess;
using test::SimSetup;
using test::ToHex;
using test::net::PortOf;
using test::net::Tcp;
namespace wire = test::wire;

SimSetup NetworkOnly() {
  SimSetup setup;
  setup.link = false;
  return setup;
}

// Writes one control line into the simulator's FIFO and waits for its announcement.
::testing::AssertionResult Control(SimProcess& sim, const std::string& word) {
  // Opening a FIFO for writing blocks until some process has it open for reading, so call this
  // only once the simulator is ready.
  const int fd = open(sim.File("control").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return ::testing::AssertionFailure() << "cannot open the control FIFO";
  const std::string line = word + "\n";
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  if (!written) return ::testing::AssertionFailure() << "cannot write the control FIFO";
  // The announcement is the synchronisation point: without it, a status request over TCP could
  // overtake the word in the FIFO.
  if (!sim.WaitForOutput("media " + word)) {
    return ::testing::AssertionFailure() << "no \"media " << word << "\" announced; log:\n"
                                         << sim.Log();
  }
  return ::testing::AssertionSuccess();
}

// The four real-time status bytes (DLE EOT 1..4).
std::string RealTimeStatus(Tcp& host) {
  // A failed send returns a word that matches no status string, so the caller's comparison fails
  // and shows why. Each of the four requests is answered with one byte.
  if (!host.Send({0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4})) return "send";
  return ToHex(host.Read(4, 2000));
}

struct MediaCase {
  std::vector<std::string> words;  // applied in order
  const char* realTime;            // the four status bytes afterwards
};

TEST(MediaControlTest, RealTimeStatusFollowsPaperAndCover) {
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control"}, NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Tcp host("127.0.0.1", PortOf(sim.OutputAfter("ready tcp ")));
  ASSERT_TRUE(host.IsOpen());
  // The state carries over from case to case, so order matters. Paper-out turns the second byte
  // from 12 to 32 and the fourth from 12 to 72; opening the cover on top adds 04, giving 36. With
  // the paper back, 36 drops to 16, but the first byte stays 1E until the cover is closed too.
  const MediaCase cases[] = {
      {{}, "16 12 12 12"},
      {{"paper-out"}, "1E 32 12 72"},
      {{"cover-open"}, "1E 36 12 72"},
      {{"paper-in"}, "1E 16 12 12"},
      {{"cover-closed"}, "16 12 12 12"},
      {{"cover-open", "cover-closed", "paper-out", "paper-in"}, "16 12 12 12"},
  };
  for (const MediaCase& c : cases) {
    std::string applied;
    for (const std::string& word : c.words) {
      ASSERT_TRUE(Control(sim, word));
      applied += word + " ";
    }
    EXPECT_EQ(RealTimeStatus(host), c.realTime) << "after " << applied;
  }
}

TEST(MediaControlTest, UnknownWordsChangeNothing) {
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control"}, NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Tcp host("127.0.0.1", PortOf(sim.OutputAfter("ready tcp ")));
  const int fd = open(sim.File("control").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The first word merely begins with a valid one, so matching by prefix would wrongly accept it.
  // The second is an overlong line, and the third must still be understood after both.
  const std::string junk = "paper-outside\n" + std::string(300, 'x') + "\npaper-out\n";
  ASSERT_EQ(write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  close(fd);
  // Lines leave the FIFO in the order written, so once the last is announced the two before it
  // have been dealt with.
  ASSERT_TRUE(sim.WaitForOutput("media paper-out"));
  EXPECT_NE(sim.Log().find("unknown word \"paper-outside\""), std::string::npos) << sim.Log();
  EXPECT_EQ(RealTimeStatus(host), "1E 32 12 72");
  for (const std::string& line : sim.OutputLines())
    EXPECT_EQ(line.find("xxx"), std::string::npos) << line;
}

TEST(MediaControlTest, StatusReportsCarryTheCauseAndPrintResultsWait) {
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control", "--status-interval", "100"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  Tcp host("127.0.0.1", PortOf(sim.OutputAfter("ready tcp ")));
  const uint8_t c[4] = {1, 2, 3, 4};
  ASSERT_TRUE(host.Send(wire::Challenge(c, 2)));
  ASSERT_TRUE(wire::IsStatusPacket(host.Read(8, 2000), 0, 1));
  ASSERT_TRUE(Control(sim, "cover-open"));
  // The next status report (type 0) has the cover bit in its error status (payload 3).
  bool seen = false;
  // Reports sent before the cover opened may still be queued, so several are read before giving
  // up.
  for (int i = 0; i < 20 && !seen; ++i) {
    const auto packet = host.Read(8, 2000);
    ASSERT_EQ(packet.size(), 8u);
    if (wire::IsStatusPacket(packet, 0, 0) && packet[3] == 0x04) seen = true;
  }
  EXPECT_TRUE(seen);
  // GS ( H with a length of 6: two function bytes, then the four-byte identifier 05 00 00 00 that
  // the answer returns.
  const std::vector<uint8_t> request = {0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, 0x05, 0, 0, 0};
  ASSERT_TRUE(host.Send(request));
  // Nothing but status reports comes back while the cover is open.
  for (int i = 0; i < 5; ++i) {
    // Reading in steps of eight keeps in line with the status packets. A print result is seven
    // bytes beginning with 0x37, so one among them would break the 'S' at the start of a packet.
    const auto packet = host.Read(8, 2000);
    ASSERT_EQ(packet.size(), 8u);
    EXPECT_EQ(packet[0], 'S') << ToHex(packet);
  }
  ASSERT_TRUE(Control(sim, "cover-closed"));
  ASSERT_TRUE(host.Send(request));
  bool confirmed = false;
  for (int i = 0; i < 20 && !confirmed; ++i) {
    // The two kinds of packet differ in length, so one byte is read first to choose: after 0x37
    // six more follow, after a status packet's first byte seven.
    const auto first = host.Read(1, 2000);
    ASSERT_EQ(first.size(), 1u);
    if (first[0] == 0x37) {
      // After 0x37 come 0x22, the identifier 05 00 00 00 and a closing zero.
      EXPECT_EQ(ToHex(host.Read(6, 2000)), "22 05 00 00 00 00");
      confirmed = true;
    } else {
      host.Read(7, 2000);  // the rest of a status packet
    }
  }
  EXPECT_TRUE(confirmed);
}

TEST(MediaControlTest, DataSentWithoutPaperIsNotPrinted) {
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const uint16_t port = PortOf(sim.OutputAfter("ready tcp "));
  // Five bytes of text with its line feed and the two of the cut command ESC i make the 7 bytes
  // that the log line below must name.
  const std::vector<uint8_t> receipt = {'L', 'O', 'S', 'T', '\n', 0x1B, 0x69};
  ASSERT_TRUE(Control(sim, "paper-out"));
  {
    Tcp host("127.0.0.1", port);
    ASSERT_TRUE(host.Send(receipt));
    EXPECT_TRUE(host.FinishAndClose(5000));
  }
  // An empty result means that no preview was announced within the 1.5 seconds.
  EXPECT_EQ(sim.OutputAfter("preview ", 1500), "");
  EXPECT_NE(sim.Log().find("not printed (paper out): 7 bytes"), std::string::npos) << sim.Log();
  ASSERT_TRUE(Control(sim, "paper-in"));
  {
    Tcp host("127.0.0.1", port);
    // The same bytes are sent again with only the paper changed, which shows that the earlier
    // absence of a preview was due to the paper and not to the data.
    ASSERT_TRUE(host.Send(receipt));
    EXPECT_TRUE(host.FinishAndClose(5000));
  }
  EXPECT_NE(sim.OutputAfter("preview ", 5000), "");
}

TEST(MediaControlTest, RefusesAnExistingPath) {
  test::TempDir dir;
  const std::string path = dir.File("taken");
  test::WriteWholeFile(path, "keep");
  // The path is a regular file, not a FIFO, and the simulator must neither start with it nor alter
  // it.
  SimProcess sim({"--tcp", "0", "--control", path}, NetworkOnly());
  EXPECT_FALSE(sim.Ready());
  EXPECT_EQ(test::ReadWholeFile(path), "keep");
}

}  // namespace
}  // namespace zorvane
