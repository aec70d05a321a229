// The classic driver under a real, private cupsd: a PDF made here (text, a Code 128 barcode,
// a QR code) printed with lp through the PPD's filter chain, rastertozorvane and the zorvane
// backend to the simulator, over TCP and over a pseudo-terminal. The simulator's preview must
// decode both symbols and the stream must be the queue's raster form ending in its cut. With
// the paper out the job waits (lpstat shows why) and prints whole once paper is back.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cups/CupsTestSupport.h"
#include "cups/PrivateCups.h"
#include "cups/ReceiptPdf.h"
#include "support/FakeTcpPrinter.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {
namespace {

// Under sanitizers ghostscript's raster and our filter take a while; the waits end early.
constexpr int kJobTimeoutMs = 180000;

class CupsdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cups_ = new PrivateCups();
    if (!cups_->Start(ZV_FILTER_PATH, ZV_BACKEND_PATH, ZV_PPD_DIR, startError_)) return;
    pdfDir_ = new TempDir();
    pdf_ = pdfDir_->File("receipt.pdf");
    std::string error;
    if (!MakeReceiptPdf(pdf_, content_, error)) startError_ = error;
  }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
    delete pdfDir_;
    pdfDir_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(startError_.empty()) << startError_; }

  // Adds a queue for the 58 mm PPD with `uri` and `options` (-o name=value each).
  void AddQueue(const std::string& name, const std::string& uri,
                const std::vector<std::string>& options) {
    std::vector<std::string> args = {"lpadmin", "-p", name, "-E",
                                     "-v",      uri,  "-P", std::string(ZV_PPD_DIR) + "/zv58.ppd"};
    for (const std::string& option : options) {
      args.push_back("-o");
      args.push_back(option);
    }
    int code = -1;
    const std::string out = cups_->Client(args, &code);
    ASSERT_EQ(code, 0) << out;
  }

  // Prints the PDF; the job id ("queue-N").
  std::string Print(const std::string& queue) {
    int code = -1;
    const std::string out = cups_->Client({"lp", "-d", queue, pdf_}, &code);
    EXPECT_EQ(code, 0) << out;
    const size_t at = out.find("request id is ");
    if (at == std::string::npos) return {};
    return out.substr(at + 14, out.find(' ', at + 14) - at - 14);
  }

  // Waits until `lpstat args` says `text`; what it said last.
  std::string WaitForLpstat(const std::vector<std::string>& args, const std::string& text,
                            int timeoutMs, bool* seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> command = {"lpstat"};
    command.insert(command.end(), args.begin(), args.end());
    std::string out;
    *seen = false;
    while (std::chrono::steady_clock::now() < deadline) {
      out = cups_->Client(command);
      if (out.find(text) != std::string::npos) {
        *seen = true;
        return out;
      }
      poll(nullptr, 0, 250);
    }
    return out;
  }

  std::vector<std::string> Expected() const {
    return {"CODE-128:" + content_.code128, "QR-Code:" + content_.qr};
  }

  // The print job in what the simulator recorded: everything after the backend's last status
  // query (the session's opening and the query come first).
  static std::string JobPart(const std::string& recorded) {
    const std::string query = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04";
    const size_t at = recorded.rfind(query);
    return at == std::string::npos ? recorded : recorded.substr(at + query.size());
  }

  static PrivateCups* cups_;
  static TempDir* pdfDir_;
  static std::string pdf_;
  static std::string startError_;
  static ReceiptPdfContent content_;
};

PrivateCups* CupsdTest::cups_ = nullptr;
TempDir* CupsdTest::pdfDir_ = nullptr;
std::string CupsdTest::pdf_;
std::string CupsdTest::startError_;
ReceiptPdfContent CupsdTest::content_;

SimSetup NetworkOnly() {
  SimSetup setup;
  setup.link = false;
  return setup;
}

TEST_F(CupsdTest, ListsTheBackendAndPrintsAPdfOverTcpAsRunLengthWithAPartialCut) {
  SimProcess sim({"--tcp", "0", "--record", "{dir}/record.bin", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddQueue("zv_tcp", "zorvane://tcp/" + sim.OutputAfter("ready tcp "),
           {"ZvRasterForm=RunLength", "ZvCutType=Partial"});
  const std::string job = Print("zv_tcp");
  ASSERT_FALSE(job.empty());
  const std::string preview = sim.OutputAfter("preview ", kJobTimeoutMs);
  ASSERT_FALSE(preview.empty()) << cups_->ErrorLog();
  EXPECT_EQ(SymbolsInPicture(preview), Expected()) << preview;
  bool done = false;
  const std::string status = WaitForLpstat({"-W", "completed", "-o", "zv_tcp"}, job, 30000, &done);
  EXPECT_TRUE(done) << status;

  const auto commands = SplitCommands(JobPart(ReadWholeFile(sim.File("record.bin"))));
  const std::string outline = Outline(commands);
  EXPECT_NE(outline.find("run-length"), std::string::npos) << outline;
  for (const char* other : {"plain", "jbig", "unknown"}) {
    EXPECT_EQ(outline.find(other), std::string::npos) << outline;
  }
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().name, "partial-cut") << outline;
}

TEST_F(CupsdTest, PrintsAPdfOverAPseudoTerminalAsJbigWithAFullCut) {
  SimProcess sim({"--baud", "115200", "--record", "{dir}/record.bin", "--preview-dir",
                  "{dir}/previews", "--preview-width", "384"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddQueue("zv_serial", "zorvane://serial" + sim.Link() + "?baud=115200",
           {"ZvRasterForm=JBIG", "ZvCutType=Full"});
  const std::string job = Print("zv_serial");
  ASSERT_FALSE(job.empty());
  const std::string preview = sim.OutputAfter("preview ", kJobTimeoutMs);
  ASSERT_FALSE(preview.empty()) << cups_->ErrorLog();
  EXPECT_EQ(SymbolsInPicture(preview), Expected()) << preview;
  const auto commands = SplitCommands(JobPart(ReadWholeFile(sim.File("record.bin"))));
  const std::string outline = Outline(commands);
  EXPECT_NE(outline.find("jbig"), std::string::npos) << outline;
  for (const char* other : {"plain", "run-length", "unknown"}) {
    EXPECT_EQ(outline.find(other), std::string::npos) << outline;
  }
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().name, "full-cut") << outline;
}

TEST_F(CupsdTest, AJobWaitsForPaperAndThenPrintsWhole) {
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_TRUE(SendControl(sim, "paper-out"));
  AddQueue("zv_paper", "zorvane://tcp/" + sim.OutputAfter("ready tcp "), {});
  const std::string job = Print("zv_paper");
  ASSERT_FALSE(job.empty());
  bool seen = false;
  const std::string reasons =
      WaitForLpstat({"-l", "-p", "zv_paper"}, "media-empty-error", kJobTimeoutMs, &seen);
  EXPECT_TRUE(seen) << reasons << cups_->ErrorLog();
  // Still waiting: not completed, nothing printed.
  const std::string pending = cups_->Client({"lpstat", "-W", "not-completed", "-o", "zv_paper"});
  EXPECT_NE(pending.find(job), std::string::npos) << pending;
  EXPECT_EQ(sim.OutputAfter("preview ", 1000), "");
  ASSERT_TRUE(SendControl(sim, "paper-in"));
  const std::string preview = sim.OutputAfter("preview ", kJobTimeoutMs);
  ASSERT_FALSE(preview.empty()) << cups_->ErrorLog();
  EXPECT_EQ(SymbolsInPicture(preview), Expected());
  bool done = false;
  const std::string status =
      WaitForLpstat({"-W", "completed", "-o", "zv_paper"}, job, 30000, &done);
  EXPECT_TRUE(done) << status;
  const std::string after = cups_->Client({"lpstat", "-l", "-p", "zv_paper"});
  EXPECT_EQ(after.find("media-empty-error"), std::string::npos) << after;
}

// A raw job (lp -o raw: straight to the backend) to printers that lose data: cupsd must
// neither report it completed nor send it again.
TEST_F(CupsdTest, AJobThePrinterDidNotTakeIsHeldAndNeverSentTwice) {
  struct Case {
    PrinterFault fault;
    size_t limit;
    bool completes;
  } const cases[] = {
      {PrinterFault::kNone, 0, true},
      {PrinterFault::kCloseAfter, 20000, false},
      {PrinterFault::kResetAfter, 20000, false},
  };
  std::string job(1007871, '\0');
  std::mt19937 random(3);
  for (char& c : job)
    c = static_cast<char>(random());
  TempDir dir;
  const std::string path = dir.File("job.bin");
  WriteWholeFile(path, job);
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(FaultName(c.fault));
    FakeTcpPrinter printer(c.fault, c.limit);
    const std::string queue = "zv_fault" + std::to_string(++number);
    AddQueue(queue, "zorvane://tcp/127.0.0.1:" + std::to_string(printer.Port()) + "?status=no", {});
    int code = -1;
    const std::string out = cups_->Client({"lp", "-d", queue, "-o", "raw", path}, &code);
    ASSERT_EQ(code, 0) << out;
    const size_t at = out.find("request id is ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string id = out.substr(at + 14, out.find(' ', at + 14) - at - 14);
    bool seen = false;
    if (c.completes) {
      const std::string status = WaitForLpstat({"-W", "completed", "-o", queue}, id, 60000, &seen);
      EXPECT_TRUE(seen) << status << cups_->ErrorLog();
      EXPECT_TRUE(printer.Received() == job) << printer.Received().size();
      continue;
    }
    const std::string log = "did not take the whole job";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      seen = cups_->ErrorLog().find(log) != std::string::npos;
      if (!seen) poll(nullptr, 0, 250);
    }
    ASSERT_TRUE(seen) << cups_->ErrorLog();
    // Held, not completed, and not sent again: one connection, a start of the job only.
    const std::string held = cups_->Client({"lpstat", "-W", "not-completed", "-o", queue});
    EXPECT_NE(held.find(id), std::string::npos) << held;
    const std::string completed = cups_->Client({"lpstat", "-W", "completed", "-o", queue});
    EXPECT_EQ(completed.find(id), std::string::npos) << completed;
    poll(nullptr, 0, 6000);  // longer than cupsd's retry interval
    EXPECT_EQ(printer.Connections(), 1);
    EXPECT_LT(printer.Received().size(), job.size());
    EXPECT_TRUE(printer.Received() == job.substr(0, printer.Received().size()));
    cups_->Client({"cancel", id});
  }
}

TEST_F(CupsdTest, LpinfoListsTheModelsAndTheBackend) {
  int code = -1;
  const std::string devices = cups_->Client({"lpinfo", "-v"}, &code);
  EXPECT_EQ(code, 0) << devices;
  EXPECT_NE(devices.find("network zorvane"), std::string::npos) << devices;
  const std::string models = cups_->Client({"lpinfo", "-m"}, &code);
  EXPECT_EQ(code, 0) << models;
  EXPECT_NE(models.find("zorvane/zv58.ppd Zorvane Receipt 58mm"), std::string::npos) << models;
  EXPECT_NE(models.find("zorvane/zv80.ppd Zorvane Receipt 80mm"), std::string::npos) << models;
  // A queue made from the listed model, as a user would.
  const std::string added = cups_->Client(
      {"lpadmin", "-p", "zv_model", "-v", "zorvane://tcp/127.0.0.1:9", "-m", "zorvane/zv80.ppd"},
      &code);
  EXPECT_EQ(code, 0) << added;
}

}  // namespace
}  // namespace zorvane::test::cups
