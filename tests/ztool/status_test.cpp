// zorvane status against the simulator: what the printer reports in status-report mode, over a
// serial line and over TCP; --watch until interrupted or until the printer goes away.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "StatusPrinter.h"
#include "ToolProcess.h"
#include "support/SimProcess.h"

namespace zorvane::test {
namespace {

// Runs the tool's status command against a printer played by another program and checks its lines
// and exit status. The parameterized cases each start a simulator with chosen answers, reach it
// over a serial link or TCP, and read a single report. The watch tests leave the tool running
// instead: they wait for its first output, then signal it, stop the simulator or change what the
// printer reports. That wait matters, as a signal or change sent earlier would meet a tool still
// starting up.
struct StatusCase {
  std::string name;
  std::vector<std::string> simOptions;
  bool tcp;
  std::vector<std::string> expectedLines;
  int status = 0;  // paper out: 4
};

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTest, ShowsWhatThePrinterReports) {
  const StatusCase& c = GetParam();
  SimSetup setup;
  // A TCP case needs no serial link, so the simulator makes one only for the others.
  setup.link = !c.tcp;
  std::vector<std::string> options = c.simOptions;
  // Port 0 lets the system choose a free port; the real one is read below from the simulator's
  // "ready tcp " output.
  if (c.tcp) options.insert(options.end(), {"--tcp", "0"});
  SimProcess sim(options, setup);
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string port = c.tcp ? "tcp:" + sim.OutputAfter("ready tcp ") : "serial:" + sim.Link();
  const ToolResult result = RunTool({"status", "--port", port});
  ASSERT_EQ(result.status, c.status) << result.err << sim.Log();
  // rfind with position 0 can match only at the very start, so this checks that the port is the
  // first line.
  EXPECT_EQ(result.out.rfind("port: " + port + "\n", 0), 0u) << result.out;
  // The added line end makes each text match up to the end of its line, so extra words after it
  // fail the test.
  for (const std::string& line : c.expectedLines)
    EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\n" << result.out;
}

// The state line and the exit status come from the real-time bytes, not from error-status. The TCP
// case reports error-status 0x000080 and still ends with 0, while the serial error case ends with
// 4 because its paper byte 0x72 means paper out, even though its printer byte says online.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTest,
    ::testing::Values(
        StatusCase{"SerialDefaults",
                   {},
                   false,
                   {"state: online", "status: ok, error-status 0x000000, info-status 0x00",
                    "resolution: 8 dots/mm (values 8, 1)",
                    "firmware: Model:ZV-SIM58 Firmware:2.4.1 PaketSize:1024",
                    "real-time-status: printer 0x16, off-line 0x12, error 0x12, paper 0x12"}},
        StatusCase{"SerialWithError",
                   {"--error-bits", "4", "--info-bits", "0x21", "--dots-per-mm", "12",
                    "--identification", "Model:TEST-80", "--rt-status", "0x16,0x1A,0x12,0x72"},
                   false,
                   {"status: error, error-status 0x000004, info-status 0x21",
                    "resolution: 12 dots/mm (values 8, 1)", "firmware: Model:TEST-80",
                    "real-time-status: printer 0x16, off-line 0x1A, error 0x12, paper 0x72",
                    "state: online, paper out"},
                   4},
        StatusCase{
            "TcpWithError",
            {"--error-bits", "0x80", "--identification", "Model:NET-58"},
            true,
            {"status: error, error-status 0x000080, info-status 0x00", "firmware: Model:NET-58",
             "real-time-status: printer 0x16, off-line 0x12, error 0x12, paper 0x12"}}),
    [](const ::testing::TestParamInfo<StatusCase>& param) { return param.param.name; });

TEST(StatusWatchTest, InterruptEndsWithTheSignalsStatus) {
  SimProcess sim({"--status-interval", "200"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // One simulator serves both rounds, so the second also shows that an interrupted watch leaves
  // the port usable.
  for (const int signal : {SIGINT, SIGTERM}) {
    ToolProcess watch({"status", "--port", sim.Link(), "--watch"});
    ASSERT_TRUE(watch.WaitForOutput("real-time-status:", 15000)) << watch.Err();
    watch.Signal(signal);
    // The shell's convention for a process ended by a signal: 128 + 2 is 130 for SIGINT, and 128 +
    // 15 is 143 for SIGTERM.
    EXPECT_EQ(watch.Wait(10000), 128 + signal) << watch.Err();
  }
}

TEST(StatusWatchTest, PrinterGoingAwayEndsWithFailure) {
  SimProcess sim({"--status-interval", "200"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ToolProcess watch({"status", "--port", sim.Link(), "--watch"});
  ASSERT_TRUE(watch.WaitForOutput("real-time-status:", 15000)) << watch.Err();
  sim.Stop();  // the line hangs up
  // Losing a printer that had already answered ends with 1, unlike one that never opened, which
  // ends with 3.
  EXPECT_EQ(watch.Wait(15000), 1) << watch.Err();
  EXPECT_NE(watch.Out().find(" connection lost\n"), std::string::npos) << watch.Out();
  EXPECT_NE(watch.Err().find("try: check its power and cable"), std::string::npos);
}

TEST(StatusWatchTest, PrintsEveryChangeOfTheStatus) {
  StatusPrinter printer(100);
  ToolProcess watch({"status", "--port", printer.Path(), "--watch"});
  ASSERT_TRUE(watch.WaitForOutput("real-time-status:", 15000)) << watch.Err();
  // The watch has to start from an ok status, or the first report below would not be a change.
  EXPECT_NE(watch.Out().find("status: ok, error-status 0x000000, info-status 0x00\n"),
            std::string::npos)
      << watch.Out();
  printer.Report(0x04, 0x00);
  // The leading space belongs to the match: lines for changes have a time before the text, the
  // first report has none.
  EXPECT_TRUE(
      watch.WaitForOutput(" status: error, error-status 0x000004, info-status 0x00\n", 10000))
      << watch.Out();
  // The error goes away and the info bits appear in the same report, and both must show in one
  // line.
  printer.Report(0x00, 0x21);
  EXPECT_TRUE(watch.WaitForOutput(" status: ok, error-status 0x000000, info-status 0x21\n", 10000))
      << watch.Out();
  // No report for longer than the library allows (6 s): the line says so.
  printer.Freeze();
  // Silence is reported but does not end the watch, which still has to be interrupted below.
  EXPECT_TRUE(watch.WaitForOutput(" status reports stopped\n", 15000)) << watch.Out();
  watch.Signal(SIGINT);
  EXPECT_EQ(watch.Wait(10000), 130) << watch.Err();
  // Each change once, each line time-stamped.
  const std::string& out = watch.Out();
  // The first and the last match are at the same place, so the text occurs exactly once.
  EXPECT_EQ(out.find("error-status 0x000004"), out.rfind("error-status 0x000004")) << out;
  const size_t changed = out.find(" status: error");
  ASSERT_NE(changed, std::string::npos);
  // Finds the start of the line that holds the change, one past the line end before it.
  const size_t lineStart = out.rfind('\n', changed) + 1;
  // Only the length is checked, since the time itself varies: "12:34:56" has 8 characters, and the
  // space after it is part of the searched text.
  EXPECT_EQ(out.substr(lineStart, changed - lineStart).size(), 8u) << "HH:MM:SS first";
}

TEST(StatusSilentTest, APrinterWithoutStatusReportsIsNotOpened) {
  SimProcess sim({"--status-silent"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const ToolResult result = RunTool({"status", "--port", sim.Link()}, "", 60000);
  // The link exists, but a printer that sends no reports counts as a port that did not open, so
  // the status is 3 and the hint names the rate that was tried.
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("no printer answered in status-report mode"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("try: check the cable and the rate (--baud, tried 9600)"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace zorvane::test
