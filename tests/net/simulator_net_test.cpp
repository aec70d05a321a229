// The network transports against the printer simulator (zorvane-sim), an implementation of the
// printer side separate from the printers written in the other tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/EventRecorder.h"
#include "support/NetNamespace.h"
#include "support/NetSimProcess.h"
#include "support/TempDir.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

// Drives the public RB_ calls against simulator processes and checks the results from both ends:
// the calls' return values, and what the simulator prints or writes to its output files. Each test
// waits for a simulator's ready line before it sends anything, because the port number comes from
// that line or because a broadcast sent earlier would be missed. The loopback tests ask for port 0
// and connect to the port announced, while the namespace test uses fixed ports. There OnFound
// gathers discovery answers into one FoundList before the rename and another after it, so that the
// two can be compared.
TEST(SimulatorNetTest, TcpOpensInStatusReportModeAndPrints) {
  NetSimProcess sim(nullptr, {"--bind", "127.0.0.1", "--tcp", "0"});
  ASSERT_TRUE(sim.Started());
  const int port = sim.ReadyPort("tcp");
  ASSERT_GT(port, 0) << "no 'ready tcp' line";
  // The final 1 asks for status-report mode, so the open includes a handshake; the namespace test
  // passes 0 and does without it.
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", port, 2000, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
  EXPECT_EQ(RB_Pos_PrintText(h, "hello"), 1);
  EXPECT_EQ(RB_Port_Close(h), 1);
  background::WaitIdle();
}

// A handle whose printer went away closes by itself; calls made with it afterwards say that the
// connection was lost (and why), not that the handle was never valid.
TEST(SimulatorNetTest, ALostConnectionIsToldApartFromABadHandle) {
  NetSimProcess sim(nullptr, {"--bind", "127.0.0.1", "--tcp", "0"});
  ASSERT_TRUE(sim.Started());
  const int port = sim.ReadyPort("tcp");
  ASSERT_GT(port, 0) << "no 'ready tcp' line";
  EventRecorder events;
  RB_HANDLE lost = RB_Port_OpenTcp(nullptr, "127.0.0.1", port, 2000, 0);
  ASSERT_NE(lost, nullptr) << RB_Library_GetLastErrorText();
  sim.Stop();
  ASSERT_TRUE(events.WaitFor("closed", 1, 20000)) << "the handle did not close by itself";
  background::WaitIdle();  // the automatic close has released the handle

  EXPECT_EQ(RB_Pos_PrintText(lost, "after"), 0);
  EXPECT_STREQ(RB_Library_GetErrorName(RB_Library_GetLastErrorCode()), "RB_ERROR_CONNECTION_LOST");
  const std::string text = RB_Library_GetLastErrorText();
  EXPECT_EQ(text.rfind("the connection was lost: ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::strlen("the connection was lost: ")) << "no cause given";
  EXPECT_EQ(RB_Port_Close(lost), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_CONNECTION_LOST);

  RB_HANDLE closed = RB_Port_OpenMemoryBuffer(16);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(RB_Port_Close(closed), 1);
  EXPECT_EQ(RB_Pos_PrintText(closed, "after"), 0);
  EXPECT_EQ(RB_Library_GetLastErrorCode(), RB_ERROR_BAD_HANDLE);
  EXPECT_STREQ(RB_Library_GetLastErrorText(), "unknown or closed handle");
}

TEST(SimulatorNetTest, FirmwareProtocolOverUdp) {
  NetSimProcess sim(nullptr, {"--bind", "127.0.0.1", "--udp", "0"});
  ASSERT_TRUE(sim.Started());
  const int port = sim.ReadyPort("udp");
  ASSERT_GT(port, 0) << "no 'ready udp' line";
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", port);
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  uint8_t reply[256] = {};
  int32_t length = 0;
  // The last argument allows three attempts, so one lost datagram does not fail the test.
  EXPECT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 1);
  EXPECT_GT(length, 0);
  RB_Port_Close(h);
}

// Lost replies are retried: the image arrives whole although a tenth of the replies vanish
// (the simulator's fault generator is seeded, so the same replies are lost on every run).
TEST(SimulatorNetTest, FirmwareUpdateOverUdpWithLostReplies) {
  // Declared before the simulator and therefore destroyed after it, so the directory outlives the
  // process object that was told to write into it.
  TempDir files;
  NetSimProcess sim(nullptr, {"--bind", "127.0.0.1", "--udp", "0", "--drop-replies", "0.1",
                              "--seed", "7", "--program-out", files.File("program.bin")});
  ASSERT_TRUE(sim.Started());
  const int port = sim.ReadyPort("udp");
  ASSERT_GT(port, 0) << "no 'ready udp' line";
  std::vector<uint8_t> image(16 * 1024);
  // Adding i / 256 makes every 256-byte block differ: i * 13 alone repeats after 256 bytes, but
  // here byte 0 is 0 and byte 256 is 3329 mod 256 = 1. A block that is repeated or stored at the
  // wrong offset therefore shows in the comparison.
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 13 + i / 256);
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", port);
  ASSERT_NE(h, nullptr) << RB_Library_GetLastErrorText();
  EXPECT_EQ(RB_Proto_UpdateProgramFromData(h, image.data(), static_cast<uint32_t>(image.size()),
                                           nullptr, nullptr, nullptr),
            1);
  RB_Port_Close(h);
  // The file is read only after the simulator reports the whole image; an earlier read could find
  // it incomplete.
  ASSERT_FALSE(sim.WaitForLine("program image received").empty());
  EXPECT_EQ(ReadWholeFile(files.File("program.bin")), std::string(image.begin(), image.end()));
}

struct Found {
  std::string mac, ip, name;
};

// Answers come on several receive threads at once.
struct FoundList {
  std::mutex mutex;
  std::vector<Found> entries;
  // Needs MAC and name in the same entry, so a renamed printer still answering with its old name
  // does not count. Duplicate answers do no harm.
  bool Has(const std::string& mac, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Found& f : entries) {
      if (f.mac == mac && f.name == name) return true;
    }
    return false;
  }
};

// The data pointer is the FoundList given to the enumeration, which must outlive it. The strings
// are copied into the entry, so nothing depends on the callback's pointers afterwards; none of the
// three may be null.
void OnFound(const char*, const char* mac, const char* ip, const char* name, void* data) {
  auto* list = static_cast<FoundList*>(data);
  std::lock_guard<std::mutex> lock(list->mutex);
  list->entries.push_back(Found{mac, ip, name});
}

// What a shop's program does with two network printers, through the public interface only:
// find both, rename one, update its firmware over UDP, print to it over TCP; and provision a
// printer's Wi-Fi with AirKiss.
TEST(SimulatorNetTest, TwoPrintersFoundRenamedUpdatedAndPrintedToInANamespace) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  TempDir files;
  NetSimProcess first(
      &net, {"--bind", "198.51.100.2", "--discovery", "--airkiss", "--tcp", "9100", "--udp", "5100",
             "--mac", "00:11:22:AA:BB:CC", "--name", "SimPrinter", "--program-out",
             files.File("program.bin"), "--record", files.File("printed.bin")});
  // Shares the first simulator's address, so only the MAC address and the name tell the two apart.
  NetSimProcess second(&net, {"--bind", "198.51.100.2", "--discovery", "--mac", "00:11:22:AA:BB:DD",
                              "--name", "Kitchen"});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(second.Started());
  ASSERT_FALSE(first.WaitForLine("ready discovery").empty());
  ASSERT_FALSE(first.WaitForLine("ready airkiss").empty());
  ASSERT_GT(first.ReadyPort("tcp"), 0);
  ASSERT_GT(first.ReadyPort("udp"), 0);
  ASSERT_FALSE(second.WaitForLine("ready discovery").empty());

  std::vector<uint8_t> image(6000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 7 + 3);
  FoundList before, after;
  // The lambda only records results, which are checked after it returns. A handle that does not
  // open leaves its result at 0, and the matching expectation fails.
  int renamed = 0, updated = 0, printed = 0, airkiss = 0;
  // A socket belongs to the namespace it is created in, so every open has to happen inside this
  // call.
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    RB_Port_EnumNetPrinter(1000, nullptr, &OnFound, &before);
    renamed = RB_UDPBroadcast_ConfigName(nullptr, 0, "255.255.255.255", 3289, "00-11-22-AA-BB-CC",
                                         "Counter", 300, 3000);
    RB_Port_EnumNetPrinter(1000, nullptr, &OnFound, &after);
    RB_HANDLE proto = RB_Proto_OpenUdp("0.0.0.0", 0, "198.51.100.2", 5100);
    if (proto != nullptr) {
      updated = RB_Proto_UpdateProgramFromData(
          proto, image.data(), static_cast<uint32_t>(image.size()), nullptr, nullptr, nullptr);
      RB_Port_Close(proto);
    }
    RB_HANDLE tcp = RB_Port_OpenTcp(nullptr, "198.51.100.2", 9100, 2000, 0);
    if (tcp != nullptr) {
      printed = RB_Pos_PrintText(tcp, "TABLE 4\n") + RB_Pos_FullCutPaper(tcp);
      RB_Port_Close(tcp);
    }
    airkiss = RB_Airkiss_ConfigWireless("SimNet", "pa55word", 30000);
  }));
  background::WaitIdle();
  EXPECT_TRUE(before.Has("00-11-22-AA-BB-CC", "SimPrinter"));
  EXPECT_TRUE(before.Has("00-11-22-AA-BB-DD", "Kitchen"));
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(first.WaitForLine("set-name"), "set-name Counter");
  EXPECT_TRUE(after.Has("00-11-22-AA-BB-CC", "Counter"));
  // The rename was broadcast but names one MAC address, so the other printer must keep its name.
  EXPECT_TRUE(after.Has("00-11-22-AA-BB-DD", "Kitchen"));
  EXPECT_EQ(updated, 1);
  EXPECT_FALSE(first.WaitForLine("program image received").empty());
  const std::string program = ReadWholeFile(files.File("program.bin"));
  EXPECT_EQ(program, std::string(image.begin(), image.end()));
  // One success for the text plus one for the paper cut.
  EXPECT_EQ(printed, 2);
  EXPECT_EQ(airkiss, 1);
  EXPECT_EQ(first.WaitForLine("airkiss"), "airkiss ssid=SimNet password=pa55word");
  // The printed bytes reach the record once the connection is served.
  std::string record;
  // Polls for at most 100 rounds of 20 ms, about two seconds.
  for (int i = 0; i < 100 && record.find("TABLE 4\n") == std::string::npos; ++i) {
    record = ReadWholeFile(files.File("printed.bin"));
    if (record.find("TABLE 4\n") == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The hex escape ends before the letter i, which is no hex digit, so the expected text is
  // followed by the bytes 1B 69 of the paper cut.
  EXPECT_NE(record.find("TABLE 4\n\x1bi"), std::string::npos);
}

}  // namespace
}  // namespace zorvane::test
