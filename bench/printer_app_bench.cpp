// The printing path's times, measured end to end with the programs as CUPS and IPP clients run
// them: the CUPS backend sending a large raster job to a printer on loopback TCP (MB/s), and
// the printer application printing a PNG receipt to the simulator: the time from `submit` to
// the simulator's printed sheet for one job at a time, and for many jobs submitted at once.
//
//   zorvane-bench-printer-app [JOBS_AT_ONCE]
//
// Run as root, the application runs as the user nobody (as in the tests), so that PAPPL's
// local socket lands in the bench's temporary folder instead of /run.
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ReceiptRenderer.h"
#include "cups/CupsTestSupport.h"
#include "support/FakeTcpPrinter.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace {

using namespace zorvane::test;
using namespace zorvane::test::cups;
using Clock = std::chrono::steady_clock;

constexpr int kJobTimeoutMs = 600000;
constexpr size_t kBackendJobBytes = 8u << 20;
constexpr int kRepeats = 5;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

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

// The backend's throughput: a job of raster commands (the printer reset, then image rows) to a
// printer that takes everything, without status queries (?status=no), median of kRepeats.
bool MeasureBackend(const TempDir& dir) {
  std::string job = "\x1b@";
  while (job.size() < kBackendJobBytes)
    job += "\x1d\x76\x30";  // filler shaped like raster commands; the backend does not parse
  const std::string path = dir.File("job.zv");
  WriteWholeFile(path, job);
  std::vector<double> seconds;
  for (int i = 0; i < kRepeats; ++i) {
    FakeTcpPrinter printer(PrinterFault::kNone, 0);
    const auto start = Clock::now();
    const ProgramResult run = RunProgram(
        {ZV_BACKEND_PATH, "1", "bench", "bench", "1", "", path},
        {"DEVICE_URI=zorvane://tcp/127.0.0.1:" + std::to_string(printer.Port()) + "?status=no"});
    seconds.push_back(SecondsSince(start));
    if (run.exitCode != 0) {
      std::fprintf(stderr, "the backend failed: %s\n", run.err.c_str());
      return false;
    }
  }
  const double median = Median(seconds);
  std::printf("backend, %zu bytes over loopback TCP: %.3f s (median of %d), %.1f MB/s\n",
              job.size(), median, kRepeats, static_cast<double>(job.size()) / median / 1e6);
  return true;
}

// A receipt picture, 384 dots wide: a Code 128 and a QR code; its height, or 0 on failure.
int WriteReceiptPng(const std::string& path) {
  GreyPage page;
  page.Blank(16);
  page.Code128("ZV-BENCH-42", 2, 60);
  page.Blank(20);
  page.Qr("https://zorvane.example/bench", 5);
  page.Blank(400);
  zvrender::Bitmap bitmap;
  bitmap.width = page.width;
  bitmap.height = static_cast<int>(page.rows.size());
  for (const auto& row : page.rows)
    for (uint8_t grey : row)
      bitmap.dots.push_back(grey < 128 ? 1 : 0);
  return zvrender::WritePng(bitmap, path) ? bitmap.height : 0;
}

// The printer application on a private folder and port, a printer added for the simulator.
class Application {
 public:
  explicit Application(const std::string& printerAddress) {
    if (getuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      uid_ = nobody != nullptr ? static_cast<int>(nobody->pw_uid) : -1;
      if (uid_ < 0 || !GiveTo(dir_.Path(), uid_)) return;
    }
    const int port = FreePort();
    env_ = {"TMPDIR=" + dir_.Path(), "HOME=" + dir_.Path()};
    server_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{
            ZV_PRINTER_APP_PATH, "server", "-o", "spool-directory=" + dir_.File("spool"), "-o",
            "state-file=" + dir_.File("state"), "-o", "server-port=" + std::to_string(port), "-o",
            "log-file=" + dir_.File("app.log"), "-o", "log-level=warn"},
        env_, "", uid_);
    const std::string socket =
        dir_.File("zorvane-printer-app" + std::to_string(uid_ >= 0 ? uid_ : getuid()) + ".sock");
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (access(socket.c_str(), F_OK) != 0) {
      if (Clock::now() > deadline) return;
      poll(nullptr, 0, 100);
    }
    started_ = Run({"add", "-d", "bench", "-v", "zorvane://tcp/" + printerAddress + "?status=no",
                    "-m", "zorvane_58"})
                   .exitCode == 0;
  }
  ~Application() {
    if (server_) {
      server_->Signal(SIGTERM);
      server_->Wait(20000);
    }
  }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  bool Started() const { return started_; }
  std::string File(const std::string& name) const { return dir_.File(name); }
  int Uid() const { return uid_; }
  const std::vector<std::string>& Env() const { return env_; }
  std::vector<std::string> Command(std::vector<std::string> args) const {
    args.insert(args.begin(), ZV_PRINTER_APP_PATH);
    return args;
  }
  ProgramResult Run(const std::vector<std::string>& args) const {
    return RunProgram(Command(args), env_, {}, 60000, uid_);
  }

 private:
  TempDir dir_;
  int uid_ = -1;
  std::vector<std::string> env_;
  std::unique_ptr<BackgroundProgram> server_;
  bool started_ = false;
};

// The simulator on TCP only, without a serial line.
SimSetup NetworkOnly() {
  SimSetup setup;
  setup.link = false;
  return setup;
}

std::string SheetName(int sheet) {
  char name[32];
  std::snprintf(name, sizeof name, "receipt-%04d.png", sheet);
  return name;
}

// One job at a time (submit, then wait for the sheet), then `atOnce` jobs submitted together.
bool MeasureApplication(int atOnce) {
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews", "--preview-width", "384"},
                 NetworkOnly());
  if (!sim.Ready()) {
    std::fprintf(stderr, "the simulator did not start: %s\n", sim.Log().c_str());
    return false;
  }
  Application app(sim.OutputAfter("ready tcp "));
  if (!app.Started()) {
    std::fprintf(stderr, "the printer application did not start\n");
    return false;
  }
  const std::string png = app.File("receipt.png");
  const int height = WriteReceiptPng(png);
  if (height == 0 || (app.Uid() >= 0 && !GiveTo(png, app.Uid()))) return false;
  int sheet = 0;
  std::vector<double> seconds;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = Clock::now();
    if (app.Run({"submit", "-d", "bench", png}).exitCode != 0 ||
        !sim.WaitForOutput(SheetName(++sheet), kJobTimeoutMs)) {
      std::fprintf(stderr, "job %d did not print\n", sheet);
      return false;
    }
    seconds.push_back(SecondsSince(start));
  }
  std::printf(
      "printer application, PNG receipt (384 x %d), submit to printed sheet: %.3f s "
      "(median of %d)\n",
      height, Median(seconds), kRepeats);

  const auto start = Clock::now();
  std::vector<std::unique_ptr<BackgroundProgram>> submits;
  for (int i = 0; i < atOnce; ++i) {
    submits.push_back(std::make_unique<BackgroundProgram>(
        app.Command({"submit", "-d", "bench", png}), app.Env(), "", app.Uid()));
  }
  for (auto& submit : submits) {
    if (submit->Wait(kJobTimeoutMs) != 0) {
      std::fprintf(stderr, "a submit failed: %s\n", submit->Err().c_str());
      return false;
    }
  }
  const double submitted = SecondsSince(start);
  sheet += atOnce;
  if (!sim.WaitForOutput(SheetName(sheet), kJobTimeoutMs)) {
    std::fprintf(stderr, "the jobs submitted at once did not all print\n");
    return false;
  }
  const double all = SecondsSince(start);
  std::printf(
      "printer application, %d jobs submitted at once: all accepted after %.3f s, all "
      "printed after %.3f s, %.2f jobs/s\n",
      atOnce, submitted, all, atOnce / all);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int atOnce = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  TempDir dir;
  if (!MeasureBackend(dir)) return 1;
  std::fflush(stdout);
  return MeasureApplication(atOnce) ? 0 : 1;
}
