/*
 * Runs the command-line tool as a child process and captures what it prints, either in one call or
 * step by step while it runs. Both ways share the same start, read and wait helpers: stdout comes
 * through a pipe, stderr goes to a temporary file that is read back later. Output is drained
 * before the exit status is collected, and each wait gets what is left of one deadline. Further
 * helpers check PNG headers and call outside programs.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "support/TempDir.h"

namespace zorvane::test {
namespace {

using Clock = std::chrono::steady_clock;

// Follows the shell's convention for signals: a process ended by SIGKILL, signal 9, gives 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Starts the tool with stdin from `inputPath`, stdout into a pipe and stderr into `errPath`.
pid_t Start(const std::vector<std::string>& arguments, const std::string& inputPath,
            const std::string& errPath, int& stdoutFd) {
  std::vector<std::string> args = {ZORVANE_TOOL_PATH};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so that vector must not change from here until
  // execv.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  int fds[2];
  // The pipe's own ends close at execv, while the copy that dup2 puts on stdout stays open, as
  // dup2 does not carry the close-on-exec flag over.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held its own copy of the write end, reading would never reach the end of the
  // output.
  close(fds[1]);
  stdoutFd = fds[0];
  return pid;
}

// Appends one chunk. False stands for a timeout, the end of the output or an error alike, so
// callers that need to know which must look at the deadline or the exit status.
bool ReadInto(int fd, std::string& out, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  out.append(buffer, static_cast<size_t>(n));
  return true;
}

// Waits for the process to end (through a pidfd, no polling loop); its status, or -1 when it
// did not end in time.
int WaitForExit(pid_t pid, int timeoutMs) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    close(pidfd);
    // On a timeout the child has not been reaped, so its pid stays valid for the caller to kill or
    // wait for again.
    if (ready <= 0) return -1;
  }
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return StatusOf(raw);
}

int LeftMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, since poll would take that as an endless wait.
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// With stdin and stderr in files, only stdout needs reading while the tool runs, so neither side
// can block on another full pipe. When the tool cannot be started, the result keeps its defaults.
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& input,
                   int timeoutMs) {
  TempDir dir;
  const std::string inputPath = dir.File("stdin");
  WriteWholeFile(inputPath, input);
  ToolResult result;
  int out = -1;
  const pid_t pid = Start(arguments, inputPath, dir.File("stderr"), out);
  if (pid < 0) return result;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (LeftMs(deadline) > 0 && ReadInto(out, result.out, LeftMs(deadline))) {
  }
  close(out);
  result.status = WaitForExit(pid, LeftMs(deadline));
  // Kills a tool that outlived the deadline and reaps it, so no zombie stays; the status remains
  // -1.
  if (result.status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  result.err = ReadWholeFile(dir.File("stderr"));
  return result;
}

ToolProcess::ToolProcess(const std::vector<std::string>& arguments) {
  char pattern[] = "/tmp/zorvane-tool-err-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  // mkstemp has replaced the X's in the pattern by now, so this is the real name. The child opens
  // the file again by that path.
  errPath_ = pattern;
  pid_ = Start(arguments, "/dev/null", errPath_, stdout_);
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stdout_ >= 0) close(stdout_);
  unlink(errPath_.c_str());
}

bool ToolProcess::ReadSome(int timeoutMs) {
  return stdout_ >= 0 && ReadInto(stdout_, out_, timeoutMs);
}

// Searches everything gathered so far, so text that came before the call counts, as does text
// split over two reads.
bool ToolProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out_.find(text) == std::string::npos) {
    if (LeftMs(deadline) == 0 || !ReadSome(LeftMs(deadline))) return false;
  }
  return true;
}

void ToolProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int ToolProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Its stdout closes when it ends.
  while (LeftMs(deadline) > 0 && ReadSome(LeftMs(deadline))) {
  }
  const int status = WaitForExit(pid_, LeftMs(deadline));
  // Forgetting a reaped pid keeps Signal and the destructor from hitting an unrelated process that
  // got the same number. After a timeout it is kept, so Wait can be called again.
  if (status >= 0) pid_ = -1;
  return status;
}

std::string ToolProcess::Err() const {
  return ReadWholeFile(errPath_);
}

bool PngSize(const std::string& bytes, int& width, int& height) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // The signature takes 8 bytes and the chunk length 4, so the type is at 12, the width at 16 and
  // the height at 20, which makes 24 bytes the least needed.
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return false;
  }
  auto be32 = [&](size_t at) {
    // The unsigned casts keep bytes of 0x80 and above from turning negative: 00 00 01 90 gives
    // 400.
    return static_cast<int>(
        static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
        static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
  };
  width = be32(16);
  height = be32(20);
  return true;
}

bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what zbarimg prints, line breaks included; the result is empty when it prints nothing,
// as its error output is dropped.
std::string ZbarRead(const std::string& path) {
  std::string output;
  FILE* pipe = popen(("zbarimg --nodbus -q " + path + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace zorvane::test
