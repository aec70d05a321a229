// The zorvane backend run as CUPS runs it, against the simulator over TCP and a pseudo-
// terminal: the job arrives whole and prints; while the printer reports paper out or an open
// cover the backend sends nothing, says why in STATE: lines, and prints once the printer is
// ready; a cancelled job stops cleanly; a bad URI stops the queue.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cups/CupsTestSupport.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {
namespace {

const char kCode128[] = "ZV-BACKEND-1";
const char kQr[] = "https://zorvane.example/backend";

// The filter's output for a page with a barcode and a QR code, in a file of `dir`.
std::string JobStream(TempDir& dir) {
  GreyPage page;
  page.Blank(8);
  page.Code128(kCode128, 2, 60);
  page.Blank(30);
  page.Qr(kQr, 5);
  const std::string raster = dir.File("job.ras");
  if (!WriteRaster(raster, {page}, {})) return {};
  const ProgramResult run = RunProgram({ZV_FILTER_PATH, "1", "u", "t", "1", "", raster});
  if (run.exitCode != 0) return {};
  const std::string path = dir.File("job.zv");
  WriteWholeFile(path, run.out);
  return path;
}

std::vector<std::string> Expected() {
  return {std::string("CODE-128:") + kCode128, std::string("QR-Code:") + kQr};
}

SimSetup NetworkOnly() {
  SimSetup setup;
  setup.link = false;
  return setup;
}

std::vector<std::string> BackendArgs(const std::string& file = {}) {
  std::vector<std::string> args = {ZV_BACKEND_PATH, "7", "user", "receipt", "1", ""};
  if (!file.empty()) args.push_back(file);
  return args;
}

// The most bytes the simulator dropped in one piece while it could not print: the opening of
// a status-report session comes to tens of bytes, a job to far more.
size_t LargestDrop(const std::string& log) {
  size_t largest = 0;
  const std::string marker = "not printed (";
  for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    const size_t colon = log.find("): ", at);
    if (colon == std::string::npos) break;
    largest = std::max<size_t>(largest, std::stoul(log.substr(colon + 3)));
  }
  return largest;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(BackendTest, ListsDevicesWithoutArguments) {
  const ProgramResult run = RunProgram({ZV_BACKEND_PATH});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("network zorvane \"Unknown\""), std::string::npos) << run.out;
  // Every line names the device class first and a zorvane URI (or the scheme) second.
  size_t at = 0;
  while (at < run.out.size()) {
    const size_t end = run.out.find('\n', at);
    const std::string line = run.out.substr(at, end - at);
    EXPECT_NE(line.find(" zorvane"), std::string::npos) << line;
    at = end == std::string::npos ? run.out.size() : end + 1;
  }
}

TEST(BackendTest, PrintsAJobOverTcpInStatusReportMode) {
  TempDir dir;
  const std::string job = JobStream(dir);
  ASSERT_FALSE(job.empty());
  SimProcess sim({"--tcp", "0", "--record", "{dir}/record.bin", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string uri = "DEVICE_URI=zorvane://tcp/" + sim.OutputAfter("ready tcp ");
  const ProgramResult run = RunProgram(BackendArgs(job), {uri});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("DEBUG: connected in status-report mode"), std::string::npos) << run.err;
  const std::string preview = sim.OutputAfter("preview ", 10000);
  ASSERT_FALSE(preview.empty()) << sim.Log();
  EXPECT_EQ(SymbolsInPicture(preview), Expected());
  // The printer got the job whole, after the status-report opening and the status query.
  EXPECT_TRUE(EndsWith(ReadWholeFile(sim.File("record.bin")), ReadWholeFile(job)));
}

TEST(BackendTest, ReadsTheJobFromStandardInputOverAPseudoTerminal) {
  TempDir dir;
  const std::string job = JobStream(dir);
  ASSERT_FALSE(job.empty());
  SimProcess sim({"--baud", "115200", "--record", "{dir}/record.bin", "--preview-dir",
                  "{dir}/previews", "--preview-width", "384"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string uri = "DEVICE_URI=zorvane://serial" + sim.Link() + "?baud=115200";
  const ProgramResult run = RunProgram(BackendArgs(), {uri}, job);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string preview = sim.OutputAfter("preview ", 10000);
  ASSERT_FALSE(preview.empty()) << sim.Log();
  EXPECT_EQ(SymbolsInPicture(preview), Expected());
  EXPECT_TRUE(EndsWith(ReadWholeFile(sim.File("record.bin")), ReadWholeFile(job)));
}

struct HoldCase {
  const char* word;     // what the printer reports
  const char* reason;   // the state reason the backend raises
  const char* clear;    // what makes it ready again
  const char* options;  // of the URI
};

TEST(BackendTest, WaitsWhileThePrinterCannotPrintAndThenPrintsEverything) {
  const HoldCase cases[] = {
      {"paper-out", "media-empty-error", "paper-in", ""},
      {"cover-open", "cover-open-error", "cover-closed", ""},
      {"paper-out", "media-empty-error", "paper-in", "?status=no"},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(std::string(c.word) + c.options);
    TempDir dir;
    const std::string job = JobStream(dir);
    ASSERT_FALSE(job.empty());
    SimProcess sim({"--tcp", "0", "--control", "{dir}/control", "--preview-dir", "{dir}/previews",
                    "--preview-width", "384"},
                   NetworkOnly());
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    ASSERT_TRUE(SendControl(sim, c.word));
    BackgroundProgram backend(
        BackendArgs(job), {"DEVICE_URI=zorvane://tcp/" + sim.OutputAfter("ready tcp ") + c.options},
        "");
    ASSERT_TRUE(backend.WaitForError(std::string("STATE: +") + c.reason, 20000)) << backend.Err();
    // It keeps waiting: still running after a few status polls, nothing printed.
    EXPECT_EQ(backend.Wait(2500), -1);
    EXPECT_LT(LargestDrop(sim.Log()), 64u) << sim.Log();
    ASSERT_TRUE(SendControl(sim, c.clear));
    EXPECT_EQ(backend.Wait(30000), 0) << backend.Err();
    EXPECT_NE(backend.Err().find(std::string("STATE: -") + c.reason), std::string::npos)
        << backend.Err();
    const std::string preview = sim.OutputAfter("preview ", 10000);
    ASSERT_FALSE(preview.empty()) << sim.Log();
    EXPECT_EQ(SymbolsInPicture(preview), Expected());
    EXPECT_LT(LargestDrop(sim.Log()), 64u) << sim.Log();
  }
}

TEST(BackendTest, ACancelledJobEndsWhileWaiting) {
  TempDir dir;
  const std::string job = JobStream(dir);
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control", "--record", "{dir}/record.bin"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_TRUE(SendControl(sim, "paper-out"));
  BackgroundProgram backend(BackendArgs(job),
                            {"DEVICE_URI=zorvane://tcp/" + sim.OutputAfter("ready tcp ")}, "");
  ASSERT_TRUE(backend.WaitForError("STATE: +media-empty-error", 20000)) << backend.Err();
  backend.Signal(SIGTERM);
  EXPECT_EQ(backend.Wait(20000), 0) << backend.Err();
  // Only the opening and status requests reached the printer: far less than the job.
  EXPECT_LT(ReadWholeFile(sim.File("record.bin")).size(), 200u);
}

TEST(BackendTest, ABadUriStopsTheQueue) {
  for (const char* uri : {"DEVICE_URI=zorvane://carrier-pigeon/x", "DEVICE_URI=socket://h:1"}) {
    const ProgramResult run = RunProgram(BackendArgs("/dev/null"), {uri});
    EXPECT_EQ(run.exitCode, 4) << uri;
    EXPECT_NE(run.err.find("ERROR: bad device URI"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zorvane::test::cups
