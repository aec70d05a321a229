// duskforge-cli's network commands, run inside a namespace pair against printers written in
// the test (serving in the printer's namespace).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/NetNamespace.h"
#include "support/NetSimProcess.h"
#include "support/PrinterResponders.h"
#include "support/TempDir.h"
#include "support/UdpFirmwareDevice.h"

namespace zorvane::test {
namespace {

// The defaults stand for a command that never started: -1 matches none of the exit codes the tests
// expect, so a failed spawn shows up as a failed comparison.
struct CliResult {
  int exitCode = -1;
  std::string out;
};

// Runs duskforge-cli with `arguments` in the host namespace; `input` is its standard input.
CliResult RunCliIn(NetNamespacePair& net, const std::vector<std::string>& arguments,
                   const std::string& input = "") {
  // `dir` is a local of this function and Wait() comes before the return, so the input file's
  // folder lasts as long as the command. An empty `input` still makes a file: the command then
  // reads end of file at once instead of the test's own standard input.
  TempDir dir;
  const std::string inputPath = dir.File("stdin.txt");
  WriteWholeFile(inputPath, input);
  // After `sh -c script`, the next word becomes $0 and the rest "$@". The quotes keep each
  // argument whole, so "Back office" arrives as one argument. `exec` puts the tool in the shell's
  // place, so the pid and the exit status waited for are the tool's own.
  std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" <'" + inputPath + "'",
                                      DUSKFORGE_CLI_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  int out = -1;
  CliResult result;
  const pid_t pid = net.Spawn(net.HostNamespace(), command, &out);
  if (pid < 0) return result;
  char buffer[4096];
  ssize_t n;
  // Read to the end before Wait(): a command blocked on writing to a full pipe would never exit,
  // and waiting first would hang the test.
  while ((n = read(out, buffer, sizeof buffer)) > 0)
    result.out.append(buffer, static_cast<size_t>(n));
  close(out);
  result.exitCode = net.Wait(pid);
  return result;
}

// A responder serving on a thread in the printer namespace for the object's lifetime.
template <typename Responder>
class Serving {
 public:
  // Keeps only a reference, so the responder must be declared before this object and outlive it;
  // the tests declare the namespaces, then the responder, then this.
  Serving(NetNamespacePair& net, Responder& responder) : responder_(responder) {
    thread_ = net.StartIn(
        net.PrinterNamespace(), [this] { responder_.Serve(); }, &joined_);
    // WaitServing() is asked only once the thread is in the namespace; otherwise Serve() may never
    // run and there is nothing to wait for.
    serving_ = joined_ && responder_.WaitServing();
  }
  ~Serving() {
    // Stop() comes first because it is what makes Serve() return; join() alone would wait on a
    // thread still serving.
    responder_.Stop();
    thread_.join();
  }
  // In the printer namespace with its sockets bound.
  bool Joined() const { return serving_; }

 private:
  Responder& responder_;
  std::thread thread_;
  bool joined_ = false;
  bool serving_ = false;
};

TEST(CliNetTest, DiscoverPrintsEachPrinterOnce) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  SimulatedNetPrinter printer;
  printer.address = NetNamespacePair::kPrinterAddress;
  printer.mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  printer.name = "Front desk";
  DiscoveryResponder responder({printer});
  Serving<DiscoveryResponder> serving(net, responder);
  ASSERT_TRUE(serving.Joined());
  const CliResult run = RunCliIn(net, {"discover", "--timeout", "1000"});
  EXPECT_EQ(run.exitCode, 0);
  // The fields are the host's own address, the printer's MAC, the printer's address and its name,
  // separated by tabs.
  EXPECT_EQ(run.out, "198.51.100.1\t00-11-22-AA-BB-CC\t198.51.100.2\tFront desk\n");
  // Without a second request the single line above would prove nothing about repeated answers
  // being merged.
  EXPECT_GE(responder.Requests(), 2) << "several rounds, one line";
}

// A printer chooses its name's bytes: line ends, tabs, escape sequences and bytes that are not
// UTF-8 are printed escaped, so the answer stays one line of four fields and never reaches the
// terminal as control sequences.
TEST(CliNetTest, DiscoverEscapesWhatAPrinterSent) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  SimulatedNetPrinter printer;
  printer.address = NetNamespacePair::kPrinterAddress;
  printer.mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  printer.name = "Evil\n198.51.100.9\tforged\x1b[2J\x1b]0;owned\x07\xff\xc2\x9b!";
  DiscoveryResponder responder({printer});
  Serving<DiscoveryResponder> serving(net, responder);
  ASSERT_TRUE(serving.Joined());
  const CliResult run = RunCliIn(net, {"discover", "--timeout", "1000"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "198.51.100.1\t00-11-22-AA-BB-CC\t198.51.100.2\t"
            "Evil\\n198.51.100.9\\tforged\\x1B[2J\\x1B]0;owned\\x07\\xFF\\u009B!\n");
}

// The simulator answers in both packet families; the second carries no name. Still one line
// per printer, with its name.
TEST(CliNetTest, DiscoverMergesBothAnswersOfOnePrinter) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  NetSimProcess sim(&net, {"--bind", "198.51.100.2", "--discovery", "--mac", "00:11:22:AA:BB:CC",
                           "--name", "Counter"});
  ASSERT_TRUE(sim.Started());
  // The simulator must be answering before the tool starts, or the discovery time could run out
  // first.
  ASSERT_FALSE(sim.WaitForLine("ready discovery").empty());
  const CliResult run = RunCliIn(net, {"discover", "--timeout", "1000"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "198.51.100.1\t00-11-22-AA-BB-CC\t198.51.100.2\tCounter\n");
}

TEST(CliNetTest, DiscoverJsonGivesOneObjectPerPrinterAndTheResult) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  NetSimProcess sim(&net, {"--bind", "198.51.100.2", "--discovery", "--mac", "00:11:22:AA:BB:CC",
                           "--name", "Counter\t2"});
  ASSERT_TRUE(sim.Started());
  ASSERT_FALSE(sim.WaitForLine("ready discovery").empty());
  const CliResult run = RunCliIn(net, {"discover", "--json", "--timeout", "1000"});
  EXPECT_EQ(run.exitCode, 0);
  // The name is escaped twice. Its tab first becomes a backslash and a t, as in the plain output;
  // JSON then doubles the backslash. A JSON reader therefore gets `Counter\t2` with a literal
  // backslash, not a tab. The comparison is of the exact text, so the order of the keys counts
  // too.
  EXPECT_EQ(run.out,
            "{\"address\":\"198.51.100.2\",\"event\":\"printer\",\"local\":\"198.51.100.1\","
            "\"mac\":\"00-11-22-AA-BB-CC\",\"name\":\"Counter\\\\t2\"}\n"
            "{\"command\":\"discover\",\"diagnosis\":[],\"event\":\"result\",\"exit\":0,"
            "\"printers\":1}\n");
}

TEST(CliNetTest, DiscoverWithoutPrintersFails) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  const CliResult run = RunCliIn(net, {"discover", "--timeout", "0"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // The plain run leaves its output empty on failure; with --json the reason is part of the
  // output, in the result's diagnosis.
  const CliResult none = RunCliIn(net, {"discover", "--json", "--timeout", "0"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_TRUE(none.out.find("\"diagnosis\":[\"no printer answered\"]") != std::string::npos)
      << none.out;
}

TEST(CliNetTest, SettingCommandsReportTheAnswer) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  const std::array<uint8_t, 6> mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  SettingResponder printer(mac, SettingResponder::Answer::kProper);
  Serving<SettingResponder> serving(net, printer);
  ASSERT_TRUE(serving.Joined());
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
  };
  // The order matters: the checks after the loop take the first two requests to be those of set-ip
  // and set-name. The fourth case differs from the printer's MAC only in its last byte, CD for CC,
  // and fails for want of an answer with 1. The last three are refused for their arguments with 2:
  // an address left out, a name of 128 characters, a MAC of five bytes. The answer repeats the MAC
  // as it was typed.
  const std::vector<Case> cases = {
      {{"set-ip", "00-11-22-AA-BB-CC", "198.51.100.20", "255.255.255.0", "198.51.100.254"},
       0,
       "set-ip: the printer 00-11-22-AA-BB-CC answered\n"},
      {{"set-name", "00:11:22:aa:bb:cc", "Back office"},
       0,
       "set-name: the printer 00:11:22:aa:bb:cc answered\n"},
      {{"confirm", "00-11-22-AA-BB-CC", "--local", "198.51.100.1"},
       0,
       "confirm: the printer 00-11-22-AA-BB-CC answered\n"},
      {{"confirm", "00-11-22-AA-BB-CD", "--wait", "100", "--total", "400"}, 1, ""},
      {{"set-ip", "00-11-22-AA-BB-CC", "198.51.100.20", "255.255.255.0"}, 2, ""},
      {{"set-name", "00-11-22-AA-BB-CC", std::string(128, 'n')}, 2, ""},
      {{"confirm", "00-11-22-AA-BB"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const CliResult run = RunCliIn(net, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
  }
  const auto requests = printer.Requests();
  // This has to stop the test on a shorter list, since the next lines index into it.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0][21], 0x80) << "a static address";
  // The name starts at byte 20, and "Back office" is 11 characters long, hence the end at 31.
  EXPECT_EQ(std::string(requests[1].begin() + 20, requests[1].begin() + 31), "Back office");
}

TEST(CliNetTest, AirKissReadsThePasswordFromStandardInput) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  AirKissReceiver device(false);
  Serving<AirKissReceiver> serving(net, device);
  ASSERT_TRUE(serving.Joined());
  const CliResult run =
      RunCliIn(net, {"airkiss", "Shop WLAN", "--timeout", "30000"}, "open sesame\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "airkiss: the device received the network 'Shop WLAN'\n");
  EXPECT_EQ(device.Ssid(), "Shop WLAN");
  // The newline that ended the input line is not part of the password sent.
  EXPECT_EQ(device.Password(), "open sesame");
  // A network name holds at most 32 bytes, so 33 is the shortest that must be refused.
  const CliResult tooLong = RunCliIn(net, {"airkiss", std::string(33, 's')}, "x\n");
  EXPECT_EQ(tooLong.exitCode, 2);
}

TEST(CliNetTest, FirmwareJobsRunOverUdp) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  std::unique_ptr<UdpFirmwareDevice> device;
  // Built inside the host namespace: its socket is on that namespace's loopback.
  ASSERT_TRUE(
      net.RunIn(net.HostNamespace(), [&] { device = std::make_unique<UdpFirmwareDevice>(); }));
  const std::string port = "udp:127.0.0.1:" + std::to_string(device->Port());
  const CliResult run = RunCliIn(net, {"test", "--port", port});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Open Port Success 127.0.0.1:" + std::to_string(device->Port())),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace zorvane::test
