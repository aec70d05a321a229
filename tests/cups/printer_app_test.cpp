// zorvane-printer-app, started by the test on a private state and spool folder (as the user
// nobody, so that PAPPL's local socket lands in that folder too): a printer added with a
// zorvane://tcp URI to the simulator, a PNG submitted, paper out showing in `status` and
// holding the job until paper is back, and a PDF printed through a private cupsd queue that
// reaches the application driverless over IPP.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ReceiptRenderer.h"
#include "cups/CupsTestSupport.h"
#include "cups/PrivateCups.h"
#include "cups/ReceiptPdf.h"
#include "cups/RulerPng.h"
#include "support/FakeTcpPrinter.h"
#include "support/Pty.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/UsbFixture.h"

namespace zorvane::test::cups {
namespace {

constexpr int kJobTimeoutMs = 180000;
const char kCode128[] = "ZV-APP-77";
const char kQr[] = "https://zorvane.example/app";

// A free TCP port on loopback (bound, then released for the application).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// The PNG the test submits: a Code 128 barcode and a QR code, 384 dots wide.
bool WriteReceiptPng(const std::string& path) {
  GreyPage page;
  page.Blank(16);
  page.Code128(kCode128, 2, 60);
  page.Blank(20);
  page.Qr(kQr, 5);
  page.Blank(600 - static_cast<int>(page.rows.size()));  // portrait, as a receipt is
  zvrender::Bitmap bitmap;
  bitmap.width = page.width;
  bitmap.height = static_cast<int>(page.rows.size());
  for (const auto& row : page.rows)
    for (uint8_t grey : row)
      bitmap.dots.push_back(grey < 128 ? 1 : 0);
  return zvrender::WritePng(bitmap, path);
}

class PrinterAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "the application runs as the user nobody, who is missing";
    uid_ = static_cast<int>(nobody->pw_uid);
    ASSERT_TRUE(GiveTo(dir_.Path(), uid_));
    port_ = FreePort();
    ASSERT_NE(port_, 0);
    env_ = {"TMPDIR=" + dir_.Path(), "HOME=" + dir_.Path()};
    server_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{
            ZV_PRINTER_APP_PATH, "server", "-o", "spool-directory=" + dir_.File("spool"), "-o",
            "state-file=" + dir_.File("state"), "-o", "server-port=" + std::to_string(port_), "-o",
            "log-file=" + dir_.File("app.log"), "-o", "log-level=debug"},
        env_, "", uid_);
    ASSERT_TRUE(server_->Started());
    // Wait for PAPPL's local socket before any client subcommand: a client that finds no
    // server starts one of its own.
    const std::string socket = dir_.File("zorvane-printer-app" + std::to_string(uid_) + ".sock");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (access(socket.c_str(), F_OK) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the application did not start: " << server_->Err() << Log();
      poll(nullptr, 0, 100);
    }
    const ProgramResult printers = App({"printers"});
    ASSERT_EQ(printers.exitCode, 0) << printers.err << Log();
  }
  void TearDown() override {
    if (server_) {
      server_->Signal(SIGTERM);
      server_->Wait(20000);
    }
  }

  ProgramResult App(std::vector<std::string> args) {
    args.insert(args.begin(), ZV_PRINTER_APP_PATH);
    return RunProgram(args, env_, {}, 60000, uid_);
  }

  std::string Log() { return ReadWholeFile(dir_.File("app.log")); }

  // Every job of the printer as ipptool shows it: id, state, reasons, message, impressions.
  std::string Jobs() {
    const std::string test = dir_.File("get-jobs.test");
    WriteWholeFile(test,
                   "{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
                   " ATTR charset attributes-charset utf-8\n"
                   " ATTR naturalLanguage attributes-natural-language en\n"
                   " ATTR uri printer-uri $uri\n ATTR keyword which-jobs all\n"
                   " ATTR keyword requested-attributes job-id,job-state,job-state-reasons,"
                   "job-state-message,job-impressions-completed\n"
                   " DISPLAY job-id\n DISPLAY job-state\n DISPLAY job-state-reasons\n"
                   " DISPLAY job-state-message\n DISPLAY job-impressions-completed\n}\n");
    return RunProgram({"/usr/bin/ipptool", "-t", "-c",
                       "ipp://localhost:" + std::to_string(port_) + "/ipp/print/zv58", test})
        .out;
  }

  // Waits until no job is pending or processing; false when that takes more than `timeoutMs`.
  bool WaitForIdle(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string jobs = Jobs();
      if (jobs.find("job-id") != std::string::npos && jobs.find("pending") == std::string::npos &&
          jobs.find("processing") == std::string::npos) {
        return true;
      }
      poll(nullptr, 0, 250);
    }
    return false;
  }

  // Submits `path` (given to the application's user first); the exit code.
  int Submit(const std::string& path, const std::vector<std::string>& options = {}) {
    GiveTo(path, uid_);
    std::vector<std::string> args = {"submit", "-d", "zv58"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    const ProgramResult run = App(args);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return run.exitCode;
  }

  void AddPrinter(SimProcess& sim) {
    const ProgramResult add =
        App({"add", "-d", "zv58", "-v", "zorvane://tcp/" + sim.OutputAfter("ready tcp "), "-m",
             "zorvane_58"});
    ASSERT_EQ(add.exitCode, 0) << add.out << add.err << Log();
  }

  TempDir dir_;
  int uid_ = -1;
  int port_ = 0;
  std::vector<std::string> env_;
  std::unique_ptr<BackgroundProgram> server_;
};

SimSetup NetworkOnly() {
  SimSetup setup;
  setup.link = false;
  return setup;
}

std::vector<std::string> Expected() {
  return {std::string("CODE-128:") + kCode128, std::string("QR-Code:") + kQr};
}

TEST_F(PrinterAppTest, PrintsASubmittedPngAndHoldsAJobWhileThePaperIsOut) {
  SimProcess sim({"--tcp", "0", "--control", "{dir}/control", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  const std::string png = dir_.File("receipt.png");
  ASSERT_TRUE(WriteReceiptPng(png));
  ASSERT_TRUE(GiveTo(png, uid_));
  const ProgramResult submit = App({"submit", "-d", "zv58", png});
  ASSERT_EQ(submit.exitCode, 0) << submit.out << submit.err;
  const std::string preview = sim.OutputAfter("preview ", kJobTimeoutMs);
  ASSERT_FALSE(preview.empty()) << Log();
  EXPECT_EQ(SymbolsInPicture(preview), Expected());

  // Paper out: the status says so, and a job waits without sending anything.
  ASSERT_TRUE(SendControl(sim, "paper-out"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string status;
  while (status.find("media-empty") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    status = App({"status", "-d", "zv58"}).out;
    poll(nullptr, 0, 500);
  }
  EXPECT_NE(status.find("media-empty"), std::string::npos) << status << Log();
  const ProgramResult held = App({"submit", "-d", "zv58", png});
  ASSERT_EQ(held.exitCode, 0) << held.out << held.err;
  poll(nullptr, 0, 3000);
  EXPECT_FALSE(sim.WaitForOutput("receipt-0002.png", 100));  // the first sheet only
  const std::string jobs = App({"jobs", "-d", "zv58"}).out;
  EXPECT_NE(jobs.find("processing"), std::string::npos) << jobs;
  ASSERT_TRUE(SendControl(sim, "paper-in"));
  // The held job comes out whole: the simulator's second sheet.
  const bool second = sim.WaitForOutput("receipt-0002.png", kJobTimeoutMs);
  if (second) {
    EXPECT_EQ(
        SymbolsInPicture(sim.OutputAfter("preview ").substr(0, preview.size() - 8) + "0002.png"),
        Expected());
  }
  EXPECT_TRUE(second) << Log();
}

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++count;
  return count;
}

// A JPEG of the same receipt, made with cjpeg from a PGM.
bool WriteReceiptJpeg(const std::string& png, const std::string& jpeg, const TempDir& dir) {
  GreyPage page;
  page.Blank(16);
  page.Code128(kCode128, 2, 60);
  page.Blank(20);
  page.Qr(kQr, 5);
  page.Blank(20);
  std::string pgm =
      "P5\n" + std::to_string(page.width) + " " + std::to_string(page.rows.size()) + "\n255\n";
  for (const auto& row : page.rows)
    pgm.append(row.begin(), row.end());
  const std::string pgmPath = dir.File("receipt.pgm");
  WriteWholeFile(pgmPath, pgm);
  (void)png;
  const ProgramResult run =
      RunProgram({"/usr/bin/cjpeg", "-quality", "95", "-outfile", jpeg, pgmPath});
  return run.exitCode == 0;
}

TEST_F(PrinterAppTest, EveryAdvertisedFormatPrintsAndBrokenPicturesEndTheirJobAtOnce) {
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews", "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  const std::string png = dir_.File("receipt.png");
  ASSERT_TRUE(WriteReceiptPng(png));
  const std::string jpeg = dir_.File("receipt.jpg");
  ASSERT_TRUE(WriteReceiptJpeg(png, jpeg, dir_)) << "cjpeg (libjpeg-turbo-progs) is needed";
  // The printer's own stream: the raster filter's output for a receipt page.
  GreyPage page;
  page.Blank(8);
  page.Code128(kCode128, 2, 60);
  page.Blank(20);
  page.Qr(kQr, 5);
  const std::string raster = dir_.File("receipt.ras");
  ASSERT_TRUE(WriteRaster(raster, {page}, {}));
  const ProgramResult filtered = RunProgram({ZV_FILTER_PATH, "1", "u", "t", "1", "", raster});
  ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
  const std::string stream = dir_.File("receipt.zv");
  WriteWholeFile(stream, filtered.out);

  struct Case {
    std::string path;
    std::vector<std::string> options;
  } const good[] = {
      {png, {}}, {jpeg, {}}, {stream, {}},  // known by its start, the printer reset
  };
  int sheet = 0;
  for (const Case& c : good) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(Submit(c.path, c.options), 0);
    ++sheet;
    char name[32];
    std::snprintf(name, sizeof name, "receipt-%04d.png", sheet);
    ASSERT_TRUE(sim.WaitForOutput(name, kJobTimeoutMs)) << Jobs() << Log();
    const std::string first = sim.OutputAfter("preview ");
    EXPECT_EQ(SymbolsInPicture(first.substr(0, first.size() - 8) + (name + 8)), Expected());
  }
  ASSERT_TRUE(WaitForIdle(60000)) << Jobs();

  // Broken PNGs: the start of a good one, cut at 33, 100 and 300 bytes.
  const std::string whole = ReadWholeFile(png);
  for (size_t cut : {33u, 100u, 300u}) {
    SCOPED_TRACE(cut);
    const std::string broken = dir_.File("broken" + std::to_string(cut) + ".png");
    WriteWholeFile(broken, whole.substr(0, cut));
    ASSERT_EQ(Submit(broken), 0);
  }
  // The queue moves on: a good picture after the broken ones prints.
  ASSERT_EQ(Submit(png), 0);
  ++sheet;
  char name[32];
  std::snprintf(name, sizeof name, "receipt-%04d.png", sheet);
  EXPECT_TRUE(sim.WaitForOutput(name, kJobTimeoutMs)) << Jobs() << Log();
  ASSERT_TRUE(WaitForIdle(60000)) << Jobs();
  const std::string jobs = Jobs();
  EXPECT_EQ(Occurrences(jobs, "document-format-error"), 3u) << jobs;
  EXPECT_LT(Log().size(), 4u << 20) << "the log is flooded";

  // A value the driver does not know is refused, not replaced by the default.
  ASSERT_EQ(Submit(png, {"-o", "zorvane-cut=bogus"}), 0);
  ASSERT_TRUE(WaitForIdle(60000)) << Jobs();
  EXPECT_NE(Jobs().find("zorvane-cut=bogus is not one of full, partial, none"), std::string::npos)
      << Jobs();
  EXPECT_FALSE(sim.WaitForOutput("receipt-0005.png", 2000)) << "the job printed";

  // A document of no type the printer takes (sent as application/octet-stream, which PAPPL
  // cannot type) ends with document-format-error and says what the printer takes.
  const std::string unknown = dir_.File("unknown.bin");
  WriteWholeFile(unknown, "plain words, which this printer does not take\n");
  ASSERT_EQ(Submit(unknown), 0);
  ASSERT_TRUE(WaitForIdle(60000)) << Jobs();
  const std::string after = Jobs();
  EXPECT_NE(after.find("The document is in no format the printer takes"), std::string::npos)
      << after;
  EXPECT_EQ(Occurrences(after, "document-format-error"), 4u) << after;
  EXPECT_FALSE(sim.WaitForOutput("receipt-0005.png", 1000)) << "the job printed";
}

// A job that declares a format the application does not take (document-format sent by the
// client, as ipptool does here, in one Print-Job or in Create-Job and Send-Document) is
// accepted by PAPPL and then aborted by it: it reads as failed with document-format-error and
// a message naming the format, and the queue moves on.
TEST_F(PrinterAppTest, AJobInAFormatItDoesNotTakeFailsWithTheReason) {
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews", "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  const std::string png = dir_.File("receipt.png");
  ASSERT_TRUE(WriteReceiptPng(png));
  const std::string document = dir_.File("declared.doc");
  WriteWholeFile(document, "%PDF-1.4\n% not printable here\n%%EOF\n");
  const std::string header =
      " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
      " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
      " ATTR name requesting-user-name test\n";
  struct Case {
    const char* format;
    bool separateDocument;  // Create-Job, then Send-Document
  } const cases[] = {{"application/pdf", false}, {"application/postscript", true}};
  int job = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string send = " ATTR mimeMediaType document-format " + std::string(c.format) +
                             "\n FILE " + document + "\n";
    const std::string test =
        c.separateDocument
            ? "{\n OPERATION Create-Job\n" + header + " EXPECT job-id\n}\n" +
                  "{\n OPERATION Send-Document\n" + header + " ATTR integer job-id $job-id\n" +
                  " ATTR boolean last-document true\n" + send + " DISPLAY job-id\n}\n"
            : "{\n OPERATION Print-Job\n" + header + send + " DISPLAY job-id\n}\n";
    const std::string testFile = dir_.File("send.test");
    WriteWholeFile(testFile, test);
    const ProgramResult sent =
        RunProgram({"/usr/bin/ipptool", "-t", "-c",
                    "ipp://localhost:" + std::to_string(port_) + "/ipp/print/zv58", testFile});
    ASSERT_EQ(sent.exitCode, 0) << "the job was not accepted: " << sent.out << sent.err;
    ++job;
    // The reason is given once PAPPL has ended the job: wait for it, then read the whole job.
    const std::string ended = std::to_string(job) + ",aborted,document-format-error,";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string jobs = Jobs();
    while (jobs.find(ended) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      poll(nullptr, 0, 100);
      jobs = Jobs();
    }
    EXPECT_NE(jobs.find(ended + "\"" + c.format + " is not a format this printer takes: PNG,"),
              std::string::npos)
        << jobs << Log();
    // The queue moves on: a good picture after it prints.
    ASSERT_EQ(Submit(png), 0);
    ++job;
    char name[32];
    std::snprintf(name, sizeof name, "receipt-%04d.png", job / 2);
    EXPECT_TRUE(sim.WaitForOutput(name, kJobTimeoutMs)) << Jobs() << Log();
    ASSERT_TRUE(WaitForIdle(60000)) << Jobs();
    EXPECT_NE(Jobs().find(std::to_string(job) + ",completed,"), std::string::npos) << Jobs();
  }
}

TEST_F(PrinterAppTest, FiftyJobsAtOncePrintOneAfterAnother) {
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews", "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  const std::string png = dir_.File("receipt.png");
  ASSERT_TRUE(WriteReceiptPng(png));
  ASSERT_TRUE(GiveTo(png, uid_));
  constexpr int kJobs = 50;
  std::vector<std::unique_ptr<BackgroundProgram>> submits;
  for (int i = 0; i < kJobs; ++i) {
    submits.push_back(std::make_unique<BackgroundProgram>(
        std::vector<std::string>{ZV_PRINTER_APP_PATH, "submit", "-d", "zv58", png}, env_, "",
        uid_));
  }
  for (auto& submit : submits)
    EXPECT_EQ(submit->Wait(kJobTimeoutMs), 0) << submit->Err();
  EXPECT_TRUE(sim.WaitForOutput("receipt-0050.png", 600000)) << Jobs() << Log();
  ASSERT_TRUE(WaitForIdle(60000)) << Jobs();
  EXPECT_EQ(Jobs().find("aborted"), std::string::npos) << Jobs() << sim.Log();
  // Still up and answering.
  EXPECT_EQ(App({"printers"}).exitCode, 0) << Log();
}

TEST_F(PrinterAppTest, OptionsAndDevicesListTheDriversOwn) {
  SimProcess sim({"--tcp", "0"}, NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  const ProgramResult options = App({"options", "-d", "zv58"});
  ASSERT_EQ(options.exitCode, 0) << options.err;
  for (const char* line : {"-o zorvane-cut=full (default)", "-o zorvane-cut=partial",
                           "-o zorvane-raster-form=jbig (default)", "-o zorvane-drawer=after"}) {
    EXPECT_NE(options.out.find(line), std::string::npos) << line << "\n" << options.out;
  }
  UsbFixture fixture;
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  ASSERT_TRUE(GiveTo(fixture.Root(), uid_));
  std::vector<std::string> args = {ZV_PRINTER_APP_PATH, "devices"};
  std::vector<std::string> env = env_;
  env.push_back("ZORVANE_SYSFS_ROOT=" + fixture.SysfsRoot());
  env.push_back("ZORVANE_DEV_ROOT=" + fixture.DevRoot());
  const ProgramResult devices = RunProgram(args, env, {}, 60000, uid_);
  EXPECT_EQ(devices.exitCode, 0) << devices.err;
  EXPECT_NE(devices.out.find("zorvane://usb/VID%3A0x0483%2CPID%3A0x5720"), std::string::npos)
      << devices.out << devices.err;
}

// Cancel-Job ends a job whose printer takes nothing, without waiting for the write time-out
// (60 s): the queue is free again at once.
TEST_F(PrinterAppTest, CancelEndsAJobWhosePrinterTakesNothing) {
  FakeTcpPrinter printer(PrinterFault::kNeverRead, 0);
  const ProgramResult add =
      App({"add", "-d", "zv58", "-v",
           "zorvane://tcp/127.0.0.1:" + std::to_string(printer.Port()) + "?status=no", "-m",
           "zorvane_58"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  const std::string stream = dir_.File("large.zv");
  WriteWholeFile(stream, "\x1b@" + std::string(16u << 20, '\0'));  // far more than buffers hold
  ASSERT_EQ(Submit(stream), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Jobs().find("1,processing") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    poll(nullptr, 0, 100);
  }
  ASSERT_NE(Jobs().find("1,processing"), std::string::npos) << Jobs() << Log();
  // A second job waits for the first to leave the printer.
  const std::string small = dir_.File("small.zv");
  WriteWholeFile(small, "\x1b@hello\n");
  ASSERT_EQ(Submit(small), 0);
  const ProgramResult cancel = App({"cancel", "-d", "zv58", "-j", "1"});
  ASSERT_EQ(cancel.exitCode, 0) << cancel.err;
  // The first job's thread lets go at once: the second gets the printer well before 60 s.
  const auto second = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string jobs = Jobs();
  while (jobs.find("2,pending") != std::string::npos && std::chrono::steady_clock::now() < second) {
    poll(nullptr, 0, 100);
    jobs = Jobs();
  }
  EXPECT_EQ(jobs.find("2,pending"), std::string::npos)
      << "the cancel waited for the printer: " << jobs;
  EXPECT_NE(jobs.find("1,canceled"), std::string::npos) << jobs;
}

TEST_F(PrinterAppTest, SigtermEndsTheApplication) {
  server_->Signal(SIGTERM);
  EXPECT_EQ(server_->Wait(60000), 0) << server_->Err() << Log();
  server_.reset();
}

// The dot columns where dark runs start in the middle row of the ink of sheet `sheetIndex`.
std::vector<int> BarStarts(const std::string& stream, int dotWidth, size_t sheetIndex = 0) {
  zvrender::RenderOptions options;
  options.dotWidth = dotWidth;
  const std::vector<zvrender::Bitmap> sheets = zvrender::RenderStream(
      reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), options);
  std::vector<int> starts;
  if (sheets.size() <= sheetIndex) return starts;
  const zvrender::Bitmap& sheet = sheets[sheetIndex];
  int first = -1, last = -1;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      if (sheet.At(x, y) != 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  if (first < 0) return starts;
  const int y = (first + last) / 2;
  for (int x = 0; x < sheet.width; ++x)
    if (sheet.At(x, y) != 0 && (x == 0 || sheet.At(x - 1, y) == 0)) starts.push_back(x);
  return starts;
}

// One roll width: the paper, its side margins (what the PPD and the application advertise),
// the print head, and the bars of its ruler page.
struct Roll {
  int mm;
  double widthPt;
  double marginMm;
  int dots;
  std::vector<double> barsMm;
};

const Roll kRolls[] = {
    {58, 164.41, 4.97, 384, {6, 29, 52}},
    {80, 226.77, 3.96, 576, {5, 40, 75}},
};

// How a ruler page reaches the printer: the classic queue (PPD, raster filter, backend), the
// driverless queue of a private cupsd that prints to the printer application over IPP, or the
// application itself (`submit`, PNG only: it takes no PDF).
enum class Path { kClassic, kDriverless, kApplication };

// A ruler page as PDF and as PNG, on 58 and 80 mm rolls, through the classic queue, the
// driverless queue and the printer application: every bar lands at the dot its millimetre
// gives between the margins (within 2 dots), on every path.
TEST_F(PrinterAppTest, ARulerPageLandsAtTheSameDotsThroughEveryQueue) {
  PrivateCups cups;
  std::string error;
  ASSERT_TRUE(cups.Start(ZV_FILTER_PATH, ZV_BACKEND_PATH, ZV_PPD_DIR, error)) << error;
  // Per roll: a simulator behind the classic queue and one behind the application.
  struct Printers {
    std::unique_ptr<SimProcess> classic, app;
    int classicSheets = 0, appSheets = 0;
  } printers[2];
  for (int r = 0; r < 2; ++r) {
    const Roll& roll = kRolls[r];
    const std::string name = "zv" + std::to_string(roll.mm);
    for (auto* sim : {&printers[r].classic, &printers[r].app}) {
      *sim = std::make_unique<SimProcess>(
          std::vector<std::string>{"--tcp", "0", "--record", "{dir}/record.bin", "--preview-dir",
                                   "{dir}/previews", "--preview-width", std::to_string(roll.dots)},
          NetworkOnly());
      ASSERT_TRUE((*sim)->Ready()) << (*sim)->Log();
    }
    const ProgramResult add =
        App({"add", "-d", name, "-v",
             "zorvane://tcp/" + printers[r].app->OutputAfter("ready tcp ") + "?status=no", "-m",
             "zorvane_" + std::to_string(roll.mm)});
    ASSERT_EQ(add.exitCode, 0) << add.out << add.err << Log();
    int code = -1;
    std::string out = cups.Client(
        {"lpadmin", "-p", name + "_classic", "-E", "-v",
         "zorvane://tcp/" + printers[r].classic->OutputAfter("ready tcp ") + "?status=no", "-P",
         std::string(ZV_PPD_DIR) + "/" + name + ".ppd"},
        &code);
    ASSERT_EQ(code, 0) << out;
    out = cups.Client(
        {"lpadmin", "-p", name + "_driverless", "-E", "-v",
         "ipp://localhost:" + std::to_string(port_) + "/ipp/print/" + name, "-m", "everywhere"},
        &code);
    ASSERT_EQ(code, 0) << out << cups.ErrorLog();
  }

  struct Case {
    int roll;
    const char* format;
    Path path;
  };
  std::vector<Case> cases;
  for (int roll = 0; roll < 2; ++roll)
    for (const char* format : {"pdf", "png"})
      for (Path path : {Path::kClassic, Path::kDriverless, Path::kApplication})
        if (path != Path::kApplication || std::string(format) == "png")
          cases.push_back({roll, format, path});
  for (const auto& c : cases) {
    const Roll& roll = kRolls[c.roll];
    const std::string name = "zv" + std::to_string(roll.mm);
    const char* pathName = c.path == Path::kClassic      ? "classic queue"
                           : c.path == Path::kDriverless ? "driverless queue"
                                                         : "printer application";
    SCOPED_TRACE(std::to_string(roll.mm) + " mm " + c.format + " through the " + pathName);
    const std::string document = dir_.File(name + "-ruler." + c.format);
    if (std::string(c.format) == "pdf") {
      ASSERT_TRUE(MakeRulerPdf(document, roll.widthPt, 283.46, roll.barsMm, error)) << error;
    } else {
      ASSERT_TRUE(MakeRulerPng(document, roll.dots, roll.marginMm, roll.barsMm, error)) << error;
    }
    int code = -1;
    if (c.path == Path::kApplication) {
      ASSERT_TRUE(GiveTo(document, uid_));
      const ProgramResult submit = App({"submit", "-d", name, document});
      ASSERT_EQ(submit.exitCode, 0) << submit.out << submit.err;
    } else {
      const std::string queue = name + (c.path == Path::kClassic ? "_classic" : "_driverless");
      const std::string out = cups.Client({"lp", "-d", queue, document}, &code);
      ASSERT_EQ(code, 0) << out;
    }
    SimProcess& sim = c.path == Path::kClassic ? *printers[c.roll].classic : *printers[c.roll].app;
    int& sheets =
        c.path == Path::kClassic ? printers[c.roll].classicSheets : printers[c.roll].appSheets;
    char preview[32];
    std::snprintf(preview, sizeof preview, "receipt-%04d.png", ++sheets);
    ASSERT_TRUE(sim.WaitForOutput(preview, kJobTimeoutMs)) << cups.ErrorLog() << Log();
    const std::vector<int> starts = BarStarts(ReadWholeFile(sim.File("record.bin")), roll.dots,
                                              static_cast<size_t>(sheets - 1));
    ASSERT_EQ(starts.size(), roll.barsMm.size()) << ::testing::PrintToString(starts);
    for (size_t i = 0; i < starts.size(); ++i) {
      EXPECT_NEAR(starts[i], DotOfMm(roll.barsMm[i], roll.marginMm), 2)
          << "bar at " << roll.barsMm[i] << " mm";
    }
  }

  // A custom length through the driverless queue: CUPS asks for 80 mm as 79.72 mm, which the
  // application takes.
  TempDir pdfDir;
  const std::string pdf = pdfDir.File("ruler.pdf");
  ASSERT_TRUE(MakeRulerPdf(pdf, kRolls[1].widthPt, 283.46, kRolls[1].barsMm, error)) << error;
  int code = -1;
  const std::string out =
      cups.Client({"lp", "-d", "zv80_driverless", "-o", "media=Custom.80x150mm", pdf}, &code);
  ASSERT_EQ(code, 0) << out;
  char preview[32];
  std::snprintf(preview, sizeof preview, "receipt-%04d.png", printers[1].appSheets + 1);
  EXPECT_TRUE(printers[1].app->WaitForOutput(preview, kJobTimeoutMs)) << cups.ErrorLog() << Log();
}

// A landscape picture (384 x 240, a black square in its top left corner) prints upright at its
// own size: 240 rows of ink, the square first and on the left.
TEST_F(PrinterAppTest, ALandscapePicturePrintsUprightAtItsOwnSize) {
  SimProcess sim({"--tcp", "0", "--record", "{dir}/record.bin", "--preview-dir", "{dir}/previews",
                  "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const ProgramResult add =
      App({"add", "-d", "zv58", "-v",
           "zorvane://tcp/" + sim.OutputAfter("ready tcp ") + "?status=no", "-m", "zorvane_58"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  zvrender::Bitmap picture;
  picture.width = 384;
  picture.height = 240;
  picture.dots.assign(384 * 240, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      picture.dots[static_cast<size_t>(y) * 384 + x] = 1;
  for (int x = 0; x < 384; ++x)
    picture.dots[static_cast<size_t>(239) * 384 + x] = 1;  // the bottom edge
  const std::string png = dir_.File("landscape.png");
  ASSERT_TRUE(zvrender::WritePng(picture, png));
  ASSERT_EQ(Submit(png), 0);
  ASSERT_FALSE(sim.OutputAfter("preview ", kJobTimeoutMs).empty()) << Log();
  const std::string stream = ReadWholeFile(sim.File("record.bin"));
  zvrender::RenderOptions options;
  options.dotWidth = 384;
  const auto sheets = zvrender::RenderStream(reinterpret_cast<const uint8_t*>(stream.data()),
                                             stream.size(), options);
  ASSERT_FALSE(sheets.empty());
  const zvrender::Bitmap& sheet = sheets[0];
  int top = -1, bottom = -1;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      if (sheet.At(x, y) != 0) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  ASSERT_GE(top, 0) << "nothing printed";
  EXPECT_NEAR(bottom - top + 1, 240, 2) << "not at its own size (or turned)";
  EXPECT_NE(sheet.At(10, top + 10), 0) << "the square is not top left";
  EXPECT_EQ(sheet.At(370, top + 10), 0) << "the picture is mirrored or turned";
}

// PAPPL hands a raster job over once; the driver prints the copies.
TEST_F(PrinterAppTest, ThreeCopiesOfAPwgRasterPrintThreeTimes) {
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews", "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  GreyPage page;
  page.Blank(8);
  page.Code128(kCode128, 2, 60);
  page.Blank(20);
  page.Qr(kQr, 5);
  RasterSettings pwg;
  pwg.pwg = true;
  pwg.colorSpace = 18;  // sGray
  const std::string path = dir_.File("receipt.pwg");
  ASSERT_TRUE(WriteRaster(path, {page}, pwg));
  ASSERT_EQ(Submit(path, {"-o", "copies=3"}), 0);
  EXPECT_TRUE(sim.WaitForOutput("receipt-0003.png", kJobTimeoutMs)) << Jobs() << Log();
  ASSERT_TRUE(WaitForIdle(60000)) << Jobs();
  EXPECT_NE(Jobs().find(",completed,"), std::string::npos) << Jobs();
  EXPECT_FALSE(sim.WaitForOutput("receipt-0004.png", 2000)) << "more than three copies";
}

TEST_F(PrinterAppTest, APrivateCupsPrintsAPdfToItDriverless) {
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews", "--preview-width", "384"},
                 NetworkOnly());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  AddPrinter(sim);
  PrivateCups cups;
  std::string error;
  ASSERT_TRUE(cups.Start(ZV_FILTER_PATH, ZV_BACKEND_PATH, ZV_PPD_DIR, error)) << error;
  int code = -1;
  const std::string added = cups.Client(
      {"lpadmin", "-p", "zv_app", "-E", "-v",
       "ipp://localhost:" + std::to_string(port_) + "/ipp/print/zv58", "-m", "everywhere"},
      &code);
  ASSERT_EQ(code, 0) << added << cups.ErrorLog();
  TempDir pdfDir;
  ReceiptPdfContent content;  // a Code 128 short enough for 58 mm at 3 dots a module
  content.qr = kQr;
  const std::string pdf = pdfDir.File("receipt.pdf");
  ASSERT_TRUE(MakeReceiptPdf(pdf, content, error)) << error;
  const std::string printed = cups.Client({"lp", "-d", "zv_app", pdf}, &code);
  ASSERT_EQ(code, 0) << printed;
  const std::string preview = sim.OutputAfter("preview ", kJobTimeoutMs);
  ASSERT_FALSE(preview.empty()) << cups.ErrorLog() << Log();
  const std::vector<std::string> expected = {"CODE-128:" + content.code128,
                                             "QR-Code:" + content.qr};
  EXPECT_EQ(SymbolsInPicture(preview), expected);
}

}  // namespace
}  // namespace zorvane::test::cups
