#include "support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace zorvane::test {

SimProcess::SimProcess(std::vector<std::string> options) : link_(dir_.File("printer")) {
  std::vector<std::string> args = {ZORVANE_SIM_PATH, "--link", link_};
  for (std::string& option : options) {
    const size_t at = option.find("{dir}");
    if (at != std::string::npos) option.replace(at, 5, dir_.Path());
    args.push_back(option);
  }
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  const std::string logPath = dir_.File("sim.log");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) dup2(log, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  stdout_ = pipeFds[0];
  ready_ = pid_ > 0 && WaitForOutput("ready ", 10000);
}

SimProcess::~SimProcess() {
  Stop();
  if (stdout_ >= 0) close(stdout_);
}

int SimProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SimProcess::ReadLine(std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      lines_.push_back(line);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd fd{stdout_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[512];
    const ssize_t n = read(stdout_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

bool SimProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  std::string line;
  while (ReadLine(line, timeoutMs)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string SimProcess::Log() const {
  return ReadWholeFile(dir_.File("sim.log"));
}

}  // namespace zorvane::test
