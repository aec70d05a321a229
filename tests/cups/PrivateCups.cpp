/*
 * Builds a complete CUPS server tree in a temporary folder, runs cupsd on it as a child process
 * and drives it with the ordinary command-line clients. Start lays out the folders, links the
 * system's programs beside the project's, writes the two configuration files, forks, and then
 * polls through Client until lpstat gets an answer. It fills root_, socket_ and pid_, which the
 * other methods read, so Client and ErrorLog are meaningful once Start has got that far. Stop ends
 * the child and resets pid_; the destructor calls it too.
 */
#include "cups/PrivateCups.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "cups/CupsTestSupport.h"

namespace zorvane::test::cups {
namespace {

constexpr char kSystemServerBin[] = "/usr/lib/cups";
constexpr int kStartTimeoutMs = 30000;

// The umask cuts mkdir's mode, so chmod sets the exact bits afterwards. The parent must exist, and
// a folder that is already there counts as a failure.
bool MakeDir(const std::string& path, mode_t mode, uid_t uid, gid_t gid, std::string& error) {
  if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0 ||
      chown(path.c_str(), uid, gid) != 0) {
    error = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Links every entry of `from` into `to`.
bool LinkEntries(const std::string& from, const std::string& to, std::string& error) {
  DIR* dir = opendir(from.c_str());
  if (dir == nullptr) {
    error = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // symlink does not replace an existing name, so a clash in `to` ends the loop with an error;
    // links made before it stay.
    if (symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) {
      error = "cannot link " + name + ": " + std::strerror(errno);
      closedir(dir);
      return false;
    }
  }
  closedir(dir);
  return true;
}

// A copy of the program with the given mode (a link would carry the build tree's mode).
bool CopyProgram(const std::string& from, const std::string& to, mode_t mode, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  // Inserting a stream buffer that yields no characters sets failbit on `out`, so an unreadable or
  // empty source is reported as well. Closing before the check flushes the data, so a late write
  // error shows too.
  out << in.rdbuf();
  out.close();
  if (!in || !out || chmod(to.c_str(), mode) != 0) {
    error = "cannot copy " + from + " to " + to;
    return false;
  }
  return true;
}

}  // namespace

// The body runs before the members are destroyed, so the child has ended before dir_ goes away.
PrivateCups::~PrivateCups() {
  Stop();
}

bool PrivateCups::Start(const std::string& filterPath, const std::string& backendPath,
                        const std::string& ppdDir, std::string& error) {
  if (geteuid() != 0) {
    error = "the private cupsd runs as root (with User lp), and this test is not root";
    return false;
  }
  if (!HaveProgram("cupsd") && access("/usr/sbin/cupsd", X_OK) != 0) {
    error = "cupsd is missing (package cups-daemon; scripts/setup.sh installs cups)";
    return false;
  }
  const passwd* lp = getpwnam("lp");
  const group* lpGroup = getgrnam("lp");
  if (lp == nullptr || lpGroup == nullptr) {
    error = "no user or group lp on this machine";
    return false;
  }
  // getgrnam returns static storage that a later lookup may overwrite, so the id is copied out.
  const gid_t lpGid = lpGroup->gr_gid;
  root_ = dir_.Path();
  // The filters run as lp: they must reach the spool's temporary folder below this one.
  if (chmod(root_.c_str(), 0755) != 0) {
    error = "cannot open " + root_ + " to lp";
    return false;
  }
  const std::string conf = root_ + "/conf";
  const std::string bin = root_ + "/serverbin";
  // Parents come before their children, since MakeDir makes one level. Group lp can pass through
  // spool (0710) but not list it; in spool/tmp (01770) it can create files, and the sticky bit
  // keeps one user from removing another's.
  if (!MakeDir(conf, 0755, 0, lpGid, error) || !MakeDir(conf + "/ppd", 0755, 0, lpGid, error) ||
      !MakeDir(conf + "/ssl", 0700, 0, lpGid, error) ||
      !MakeDir(root_ + "/spool", 0710, 0, lpGid, error) ||
      !MakeDir(root_ + "/spool/tmp", 01770, 0, lpGid, error) ||
      !MakeDir(root_ + "/cache", 0770, 0, lpGid, error) ||
      !MakeDir(root_ + "/state", 0755, 0, lpGid, error) ||
      !MakeDir(root_ + "/state/certs", 0711, 0, lpGid, error) ||
      !MakeDir(root_ + "/log", 0755, 0, 0, error) || !MakeDir(bin, 0755, 0, 0, error) ||
      !MakeDir(bin + "/filter", 0755, 0, 0, error) ||
      !MakeDir(bin + "/backend", 0755, 0, 0, error)) {
    return false;
  }
  // The system's daemon helpers (cups-exec), CGI programs and notifiers as they are; its
  // filters and backends beside the project's.
  DIR* system = opendir(kSystemServerBin);
  if (system == nullptr) {
    error = std::string("cannot read ") + kSystemServerBin;
    return false;
  }
  // filter and backend are left out because they are real folders here: linked as a whole, they
  // would send the project's entries added below into the system's own folders.
  while (dirent* entry = readdir(system)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "filter" || name == "backend") continue;
    symlink((std::string(kSystemServerBin) + "/" + name).c_str(), (bin + "/" + name).c_str());
  }
  closedir(system);
  if (!LinkEntries(std::string(kSystemServerBin) + "/filter", bin + "/filter", error) ||
      !LinkEntries(std::string(kSystemServerBin) + "/backend", bin + "/backend", error)) {
    return false;
  }
  // The system's data folder, with the project's PPDs among the models (lpinfo -m).
  const std::string data = root_ + "/data";
  const std::string systemData = "/usr/share/cups";
  if (!MakeDir(data, 0755, 0, 0, error) || !MakeDir(data + "/model", 0755, 0, 0, error)) {
    return false;
  }
  DIR* dataDir = opendir(systemData.c_str());
  // A data folder that cannot be opened is no error here, unlike the server programs above: the
  // loop is skipped and the model folder still gets the project's link.
  while (dataDir != nullptr) {
    const dirent* entry = readdir(dataDir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "model") continue;
    symlink((systemData + "/" + name).c_str(), (data + "/" + name).c_str());
  }
  if (dataDir != nullptr) closedir(dataDir);
  // The link's name becomes the prefix of the model names: zv58.ppd in ppdDir is listed as
  // zorvane/zv58.ppd.
  if (symlink(ppdDir.c_str(), (data + "/model/zorvane").c_str()) != 0) {
    error = "cannot link the PPDs";
    return false;
  }
  if (symlink(filterPath.c_str(), (bin + "/filter/rastertozorvane").c_str()) != 0) {
    error = "cannot link the filter";
    return false;
  }
  // Not executable by group and others: the scheduler runs it as root, as serial lines need.
  if (!CopyProgram(backendPath, bin + "/backend/zorvane", 0744, error)) return false;

  socket_ = root_ + "/cups.sock";
  // The socket is the one Listen address, so no TCP port is opened. MaxLogSize 0 turns log
  // rotation off, which keeps the whole run in the file ErrorLog reads. The policy asks for no
  // authentication, so lpadmin works without a password prompt.
  WriteWholeFile(
      conf + "/cupsd.conf",
      "LogLevel debug\n"
      "MaxLogSize 0\n"
      "Listen " +
          socket_ +
          "\n"
          "Browsing No\n"
          "BrowseLocalProtocols none\n"
          "DefaultShared No\n"
          "WebInterface No\n"
          "DefaultAuthType None\n"
          "JobRetryInterval 5\n"
          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  WriteWholeFile(conf + "/cups-files.conf",
                 "User lp\n"
                 "Group lp\n"
                 "SystemGroup root\n"
                 "ServerRoot " +
                     conf +
                     "\n"
                     "ServerBin " +
                     bin +
                     "\n"
                     "DataDir " +
                     data +
                     "\n"
                     "RequestRoot " +
                     root_ +
                     "/spool\n"
                     "TempDir " +
                     root_ +
                     "/spool/tmp\n"
                     "CacheDir " +
                     root_ +
                     "/cache\n"
                     "StateDir " +
                     root_ +
                     "/state\n"
                     "AccessLog " +
                     root_ +
                     "/log/access_log\n"
                     "ErrorLog " +
                     root_ +
                     "/log/error_log\n"
                     "PageLog " +
                     root_ +
                     "/log/page_log\n"
                     "FileDevice No\n");

  // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and Stop can signal and
  // reap it. A cupsd that went into the background would leave pid_ naming a parent that had
  // already exited.
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    // Messages written before cupsd opens its own log land in this file, which the parent quotes
    // if the child ends early.
    const int log = open((root_ + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1);
    dup2(log, 2);
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (conf + "/cupsd.conf").c_str(), "-s",
          (conf + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    // Reached when execl fails. _exit skips the exit handlers and stdio buffers inherited from the
    // test program; the parent's waitpid then reports an early end.
    _exit(127);
  }
  if (pid_ < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (true) {
    int status = 0;
    // Checked before each probe so that a cupsd that died is reported at once instead of at the
    // deadline. The child is reaped here, so pid_ is cleared to keep Stop from signalling a number
    // the system may reuse.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error = "cupsd ended at start; its output:\n" + ReadWholeFile(root_ + "/log/cupsd.out") +
              "\nits log:\n" + ErrorLog();
      return false;
    }
    int code = -1;
    const std::string answer = Client({"lpstat", "-r"}, &code);
    // Both tests must hold; the text "scheduler is not running" does not contain the string
    // searched for.
    if (code == 0 && answer.find("scheduler is running") != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      error = "cupsd did not answer within " + std::to_string(kStartTimeoutMs) + " ms: " + answer +
              "\nits log:\n" + ErrorLog();
      Stop();
      return false;
    }
    poll(nullptr, 0, 100);
  }
}

void PrivateCups::Stop() {
  // Makes repeated calls harmless. It also keeps kill from getting 0 or -1, which would address a
  // whole process group or every process it may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  // waitpid gives 0 while the child still runs; its pid or an error ends the loop. After 20
  // seconds SIGKILL, which cannot be caught, lets the blocking wait finish.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    poll(nullptr, 0, 20);
  }
  pid_ = -1;
}

std::string PrivateCups::Client(const std::vector<std::string>& args, int* exitCode) const {
  // `args` must not be empty: its first element names the program. {"lpstat", "-r"} becomes
  // /usr/bin/lpstat -h <socket> -r, with the server option ahead of the caller's arguments.
  // Administration tools such as lpadmin are found by the /usr/sbin fallback.
  std::vector<std::string> argv = {"/usr/bin/" + args.front(), "-h", socket_};
  if (access(argv[0].c_str(), X_OK) != 0) argv[0] = "/usr/sbin/" + args.front();
  argv.insert(argv.end(), args.begin() + 1, args.end());
  const ProgramResult run = RunProgram(argv, {"CUPS_SERVER=" + socket_}, {}, 60000);
  if (exitCode != nullptr) *exitCode = run.exitCode;
  return run.out + run.err;
}

std::string PrivateCups::ErrorLog() const {
  return ReadWholeFile(root_ + "/log/error_log");
}

}  // namespace zorvane::test::cups
