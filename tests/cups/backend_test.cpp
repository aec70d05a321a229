// The zorvane backend run as CUPS runs it, against the simulator over TCP and a pseudo-
// terminal: the job arrives whole and prints; while the printer reports paper out or an open
// cover the backend sends nothing, says why in STATE: lines, and prints once the printer is
// ready; a cancelled job stops cleanly; a bad URI stops the queue.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cups/CupsTestSupport.h"
#include "support/FakeTcpPrinter.h"
#include "support/Pty.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/UsbFixture.h"

namespace zorvane::test::cups {
namespace {

const char kCode128[] = "ZV-BACKEND-1";
const char kQr[] = "https://zorvane.example/backend";

// The filter's output for a page with a barcode and a QR code, in a file of `dir`, in the
// queue's default form (JBIG) or another.
std::string JobStream(TempDir& dir, const RasterSettings& settings = {}) {
  GreyPage page;
  page.Blank(8);
  page.Code128(kCode128, 2, 60);
  page.Blank(30);
  page.Qr(kQr, 5);
  const std::string raster = dir.File("job.ras");
  if (!WriteRaster(raster, {page}, settings)) return {};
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

TEST(BackendTest, WithStatusNoThePrinterGetsTheJobAndNothingElse) {
  TempDir dir;
  const std::string job = JobStream(dir);
  ASSERT_FALSE(job.empty());
  SimProcess sim({"--tcp", "0", "--record", "{dir}/record.bin", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const ProgramResult run =
      RunProgram(BackendArgs(job),
                 {"DEVICE_URI=zorvane://tcp/" + sim.OutputAfter("ready tcp ") + "?status=no"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(sim.OutputAfter("preview ", 10000).empty()) << sim.Log();
  EXPECT_TRUE(ReadWholeFile(sim.File("record.bin")) == ReadWholeFile(job));
}

// Random bytes: the backend passes any job through unchanged.
std::string RandomJob(size_t size) {
  std::string data(size, '\0');
  std::mt19937 random(5);
  for (char& c : data)
    c = static_cast<char>(random());
  return data;
}

struct FaultCase {
  PrinterFault fault;
  size_t limit;
  size_t jobBytes;
  int exitCode;  // 0 printed, 3 held
};

TEST(BackendTest, AJobCompletesOnlyWhenThePrinterTookAllOfItAndNeverGoesTwice) {
  const FaultCase cases[] = {
      {PrinterFault::kNone, 0, 1007871, 0},
      {PrinterFault::kSlow, 16384, 256u << 10, 0},
      {PrinterFault::kCloseAfter, 20000, 1007871, 3},
      {PrinterFault::kResetAfter, 20000, 1007871, 3},
      {PrinterFault::kNeverRead, 0, 1007871, 3},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(FaultName(c.fault));
    TempDir dir;
    const std::string job = RandomJob(c.jobBytes);
    const std::string path = dir.File("job.bin");
    WriteWholeFile(path, job);
    FakeTcpPrinter printer(c.fault, c.limit);
    const std::string uri =
        "DEVICE_URI=zorvane://tcp/127.0.0.1:" + std::to_string(printer.Port()) + "?status=no";
    const ProgramResult run = RunProgram(BackendArgs(path), {uri});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(printer.Connections(), 1);
    const std::string received = printer.Received();
    if (c.exitCode == 0) {
      EXPECT_TRUE(received == job) << received.size() << " of " << job.size();
    } else {
      EXPECT_LT(received.size(), job.size());
      EXPECT_TRUE(received == job.substr(0, received.size()));
      EXPECT_NE(run.err.find("ERROR: the printer did not take the whole job"), std::string::npos)
          << run.err;
    }
  }
}

TEST(BackendTest, SigtermEndsAWriteThatWaitsForThePrinter) {
  TempDir dir;
  const std::string path = dir.File("job.bin");
  WriteWholeFile(path, RandomJob(64u << 20));  // far more than the socket buffers hold
  FakeTcpPrinter printer(PrinterFault::kNeverRead, 0);
  BackgroundProgram backend(
      BackendArgs(path),
      {"DEVICE_URI=zorvane://tcp/127.0.0.1:" + std::to_string(printer.Port()) + "?status=no"}, "");
  ASSERT_TRUE(backend.WaitForError("DEBUG: connected", 20000)) << backend.Err();
  // Writing has started and waits for the printer.
  ASSERT_TRUE(backend.WaitForError("bytes sent", 20000)) << backend.Err();
  backend.Signal(SIGTERM);
  // Well before the write time-out of 60 s.
  EXPECT_EQ(backend.Wait(20000), 0) << backend.Err();
  EXPECT_NE(backend.Err().find("INFO: Job cancelled"), std::string::npos) << backend.Err();
}

TEST(BackendTest, AUsbPrinterGetsTheJobUnchangedFollowedOnlyByPadding) {
  TempDir dir;
  RasterSettings plain;
  plain.compression = 1;  // plain rows: some kilobytes, many pieces
  const std::string job = ReadWholeFile(JobStream(dir, plain));
  ASSERT_GT(job.size(), 5000u);
  UsbFixture fixture;
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  fixture.Activate();
  // The job comes from a pipe in pieces of 1000 bytes, as a slow filter would hand it on.
  const std::string fifo = dir.File("job.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread feeder([&] {
    const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (size_t at = 0; at < job.size(); at += 1000) {
      const size_t n = std::min<size_t>(1000, job.size() - at);
      if (write(fd, job.data() + at, n) != static_cast<ssize_t>(n)) break;
      poll(nullptr, 0, 10);
    }
    close(fd);
  });
  BackgroundProgram backend(
      BackendArgs(), {"DEVICE_URI=zorvane://usb/VID%3A0x0483%2CPID%3A0x5720?status=no"}, fifo);
  std::string received;
  int exitCode = -1;
  for (int round = 0; round < 600 && exitCode == -1; ++round) {
    const std::vector<uint8_t> some = printer.Receive(65536, 100);
    received.append(some.begin(), some.end());
    exitCode = backend.Wait(0);
  }
  feeder.join();
  const std::vector<uint8_t> rest = printer.Receive(65536, 200);
  received.append(rest.begin(), rest.end());
  ASSERT_EQ(exitCode, 0) << backend.Err();
  ASSERT_GE(received.size(), job.size());
  EXPECT_TRUE(received.compare(0, job.size(), job) == 0) << "the job arrived changed";
  EXPECT_EQ(received.size() % 64, 0u);
  EXPECT_LT(received.size() - job.size(), 64u);
  EXPECT_EQ(received.find_first_not_of('\0', job.size()), std::string::npos);
}

TEST(BackendTest, ABadUriStopsTheQueue) {
  static const std::string kLongHost =
      "DEVICE_URI=zorvane://tcp/" + std::string(100000, 'h') + ":9100";
  for (const char* uri :
       {"DEVICE_URI=zorvane://carrier-pigeon/x", "DEVICE_URI=socket://h:1", kLongHost.c_str()}) {
    const ProgramResult run = RunProgram(BackendArgs("/dev/null"), {uri});
    EXPECT_EQ(run.exitCode, 4) << uri;
    EXPECT_NE(run.err.find("ERROR: bad device URI"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zorvane::test::cups
