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
#include <string>
#include <vector>

#include "ReceiptRenderer.h"
#include "cups/CupsTestSupport.h"
#include "cups/PrivateCups.h"
#include "cups/ReceiptPdf.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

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
