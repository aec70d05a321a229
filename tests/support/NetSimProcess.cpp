/*
 * Starts the simulator, through the namespace pair or by fork and exec, and turns its stdout into
 * lines a test can wait for. Raw output gathers in pending_, ReadLine moves one finished line at a
 * time to lines_, and WaitForLine searches those before reading more. Nothing is locked, so one
 * thread should use an object.
 */
#include "support/NetSimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "support/NetNamespace.h"

namespace zorvane::test {

NetSimProcess::NetSimProcess(NetNamespacePair* net, const std::vector<std::string>& options) {
  std::vector<std::string> command = {ZORVANE_SIM_PATH};
  command.insert(command.end(), options.begin(), options.end());
  if (net != nullptr) {
    net_ = net;
    pid_ = net->Spawn(net->PrinterNamespace(), command, &stdout_);
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // Built before the fork so that the child need not allocate memory; the pointers refer to the
  // strings in `command`, which must stay unchanged until the exec.
  std::vector<char*> argv;
  for (std::string& part : command)
    argv.push_back(part.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // With the parent's write end closed, reading reports end of file once the simulator is gone.
  stdout_ = fds[0];
}

NetSimProcess::~NetSimProcess() {
  Stop();
  if (stdout_ >= 0) ::close(stdout_);
}

void NetSimProcess::Stop() {
  if (pid_ > 0 && net_ != nullptr) {
    net_->Stop(pid_);
  } else if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Makes a second Stop, such as the destructor's, do nothing instead of signalling a pid that was
  // already reaped.
  pid_ = -1;
}

bool NetSimProcess::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Buffered text comes first, since one read may have brought several lines.
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || stdout_ < 0) return false;
    pollfd fd{stdout_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::string NetSimProcess::WaitForLine(const std::string& prefix, int timeoutMs) {
  size_t next = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // `next` survives the outer loop, so each kept line is compared only once per call.
    for (; next < lines_.size(); ++next) {
      if (lines_[next].rfind(prefix, 0) == 0) return lines_[next];
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || !ReadLine(static_cast<int>(left))) return "";
  }
}

int NetSimProcess::ReadyPort(const std::string& kind, int timeoutMs) {
  const std::string line = WaitForLine("ready " + kind + " ", timeoutMs);
  const size_t colon = line.rfind(':');
  if (colon == std::string::npos) return 0;
  return std::atoi(line.c_str() + colon + 1);
}

}  // namespace zorvane::test
