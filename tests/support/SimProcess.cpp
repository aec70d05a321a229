/*
 * Runs the simulator as a child process and follows it through a pipe on its stdout, while its
 * stderr goes to sim.log in the temporary folder. The constructor forks, executes the program and
 * waits for a line containing "ready "; any failure on the way leaves ready_ false rather than
 * throwing. ReadLine is the one place that reads the pipe, and it keeps each full line in lines_,
 * so later searches also see output that an earlier wait passed over.
 */
#include "support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace zorvane::test {

// link_ is built from dir_, which is declared first and so already exists; it also outlives the
// destructor body, which stops the child.
SimProcess::SimProcess(std::vector<std::string> options, const SimSetup& setup)
    : link_(setup.link ? dir_.File("printer") : std::string()) {
  std::vector<std::string> args = {ZORVANE_SIM_PATH};
  if (setup.link) {
    args.push_back("--link");
    args.push_back(link_);
  }
  for (std::string& option : options) {
    // Replaces the first "{dir}" of an option; a second one in the same option stays as written.
    const size_t at = option.find("{dir}");
    if (at != std::string::npos) option.replace(at, 5, dir_.Path());
    args.push_back(option);
  }
  // These pointers lead into the strings of args, so args must not change from here until execv.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  const std::string logPath = dir_.File("sim.log");
  int netns = -1;
  if (!setup.netns.empty()) {
    netns = open(("/run/netns/" + setup.netns).c_str(), O_RDONLY | O_CLOEXEC);
    if (netns < 0) {
      close(pipeFds[0]);
      close(pipeFds[1]);
      return;
    }
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Done in the child, so the test process stays in its own network namespace.
    if (netns >= 0 && setns(netns, CLONE_NEWNET) != 0) _exit(126);
    // The copy made by dup2 does not inherit close-on-exec, so stdout survives execv while the
    // original pipe ends close.
    dup2(pipeFds[1], STDOUT_FILENO);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) dup2(log, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (netns >= 0) close(netns);
  // With the parent's write end closed, read reports end of file once the child is gone, and
  // ReadLine can give up before its timeout.
  close(pipeFds[1]);
  stdout_ = pipeFds[0];
  ready_ = pid_ > 0 && WaitForOutput("ready ", setup.readyTimeoutMs);
}

SimProcess::~SimProcess() {
  Stop();
  if (stdout_ >= 0) close(stdout_);
}

int SimProcess::Stop() {
  // Also makes a second call harmless: pid_ is -1 by then, and kill with -1 would signal every
  // process it may reach.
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
    // Buffered lines are served before the clock is looked at. With "a\nb" pending, this returns
    // "a" and keeps "b" until its newline arrives.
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
    if (stdout_ < 0) return false;
    pollfd fd{stdout_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::max<int64_t>(left, 0))) <= 0) return false;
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

std::string SimProcess::OutputAfter(const std::string& prefix, int timeoutMs) {
  auto find = [&]() -> const std::string* {
    for (const std::string& line : lines_) {
      if (line.compare(0, prefix.size(), prefix) == 0) return &line;
    }
    return nullptr;
  };
  // Collects output that has already arrived, so a matching line is found even with a timeout of
  // 0.
  Drain();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  // Searched afresh after each line, because a push into lines_ can move the strings and leave an
  // old pointer dangling.
  while (find() == nullptr) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || !ReadLine(line, static_cast<int>(left))) return {};
  }
  return find()->substr(prefix.size());
}

void SimProcess::Drain() {
  std::string line;
  while (ReadLine(line, 0)) {
  }
}

std::string SimProcess::Log() const {
  return ReadWholeFile(dir_.File("sim.log"));
}

}  // namespace zorvane::test
