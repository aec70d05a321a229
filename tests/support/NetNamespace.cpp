/*
 * Builds the two namespaces by running `ip` commands and gives tests two ways to work inside them:
 * threads that call setns, and child processes. The constructor picks the names and Make runs the
 * steps, stopping at the first failure with its command and output in error_. Spawn lists its
 * children in children_, and Wait and Stop take them off again. The destructor ends those still
 * listed before it deletes the namespaces.
 */
#include "support/NetNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>

extern char** environ;

namespace zorvane::test {
namespace {

// Together with the pid this keeps names distinct, both between pairs in one process and between
// test processes running at once.
std::atomic<int> gPairCount{0};

// The pointers lead into `args`, which must outlive the result and stay unchanged. The closing
// null is what exec needs to find the end.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

bool JoinNetNamespace(const std::string& ns) {
  const std::string path = "/var/run/netns/" + ns;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The descriptor is needed only for the call itself. The thread then stays in the namespace, as
  // nothing here switches it back.
  const bool joined = ::setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return joined;
}

bool NetNamespacePair::Run(const std::vector<std::string>& command, std::string* output) {
  std::vector<std::string> args = command;
  std::vector<char*> argv = ArgvOf(args);
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the child. The copies that dup2 makes on stdout and
  // stderr do not inherit the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  // Reads to end of file before waiting, so a child with much output cannot block on a full pipe.
  // End of file can come only because the parent has closed its own write end.
  while (spawned == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  if (output != nullptr) *output = text;
  if (spawned != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

NetNamespacePair::NetNamespacePair() {
  const std::string id = std::to_string(::getpid()) + "x" + std::to_string(gPairCount++);
  host_ = "zvnh" + id;
  printer_ = "zvnp" + id;
  // Linux limits interface names to 15 characters, hence the short prefix: pid 4194304 and count 0
  // give "vh4194304x0", 11 characters.
  hostDevice_ = "vh" + id;
  printerDevice_ = "vp" + id;
  if (::geteuid() != 0) {
    error_ =
        "network namespaces need root (this test runs as uid " + std::to_string(::geteuid()) + ")";
    return;
  }
  ok_ = Make();
}

bool NetNamespacePair::Make() {
  std::string output;
  const auto step = [&](const std::vector<std::string>& command) {
    if (Run(command, &output)) return true;
    error_ = "cannot make the test namespaces: '";
    for (const std::string& part : command)
      error_ += part + " ";
    error_ += "' failed: " + output;
    return false;
  };
  if (!step({"ip", "netns", "add", host_})) return false;
  if (!step({"ip", "netns", "add", printer_})) return false;
  // Both ends are created directly in their namespaces, so neither appears among the caller's own
  // devices.
  if (!step({"ip", "link", "add", hostDevice_, "netns", host_, "type", "veth", "peer", "name",
             printerDevice_, "netns", printer_})) {
    return false;
  }
  const std::string brd = "198.51.100.255";
  // Order matters: the kernel refuses a route through a device that is down, so the links come up
  // before the routes are added. The && chain keeps the error of the first step that fails.
  return step({"ip", "-n", host_, "addr", "add", std::string(kHostAddress) + "/24", "brd", brd,
               "dev", hostDevice_}) &&
         step({"ip", "-n", printer_, "addr", "add", std::string(kPrinterAddress) + "/24", "brd",
               brd, "dev", printerDevice_}) &&
         step({"ip", "-n", host_, "link", "set", "lo", "up"}) &&
         step({"ip", "-n", printer_, "link", "set", "lo", "up"}) &&
         step({"ip", "-n", host_, "link", "set", hostDevice_, "up"}) &&
         step({"ip", "-n", printer_, "link", "set", printerDevice_, "up"}) &&
         step({"ip", "-n", host_, "route", "add", "255.255.255.255/32", "dev", hostDevice_}) &&
         step({"ip", "-n", printer_, "route", "add", "255.255.255.255/32", "dev", printerDevice_});
}

NetNamespacePair::~NetNamespacePair() {
  // Children go first, because a process still inside would keep its namespace alive after the
  // name is deleted.
  for (pid_t pid : children_) {
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Deleting a namespace removes its end of the veth, and with it the other end.
  Run({"ip", "netns", "del", host_});
  // The results are ignored, since after a failed Make one or both names may not exist.
  Run({"ip", "netns", "del", printer_});
}

bool NetNamespacePair::Ip(const std::string& ns, const std::vector<std::string>& args) {
  std::vector<std::string> command = {"ip", "-n", ns};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command);
}

bool NetNamespacePair::RunIn(const std::string& ns, const std::function<void()>& function) {
  bool joined = false;
  std::thread thread = StartIn(ns, function, &joined);
  thread.join();
  return joined;
}

// Returns once the new thread has tried to join, so `*joined` is final by then while `function`
// may still be running.
std::thread NetNamespacePair::StartIn(const std::string& ns, std::function<void()> function,
                                      bool* joined) {
  std::promise<bool> entered;
  std::future<bool> enteredFuture = entered.get_future();
  std::thread thread([ns, function = std::move(function), &entered] {
    const bool inside = JoinNetNamespace(ns);
    entered.set_value(inside);  // `entered` is not touched after this
    if (inside) function();
  });
  *joined = enteredFuture.get();
  return thread;
}

pid_t NetNamespacePair::Spawn(const std::string& ns, const std::vector<std::string>& command,
                              int* stdoutFd) {
  std::vector<std::string> args = {"ip", "netns", "exec", ns};
  args.insert(args.end(), command.begin(), command.end());
  std::vector<char*> argv = ArgvOf(args);
  int pipeFds[2] = {-1, -1};
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only stdout goes to the pipe; stderr stays that of the test.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return -1;
  }
  // From here the caller owns the read end put in `*stdoutFd`. A missing command also gets this
  // far, because the program spawned is `ip`; it shows up later as a failing exit status.
  children_.push_back(pid);
  *stdoutFd = pipeFds[0];
  return pid;
}

int NetNamespacePair::Wait(pid_t pid) {
  const auto known = std::find(children_.begin(), children_.end(), pid);
  if (known == children_.end()) return -1;
  // Taken off the list before the wait, so the destructor does not signal a pid that was already
  // reaped and perhaps reused.
  children_.erase(known);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int NetNamespacePair::Stop(pid_t pid) {
  // Checked before the kill for the same reason. The result is -1 both for an unknown pid and for
  // a process that SIGTERM itself ended; one that handles the signal and exits gives its exit
  // status.
  if (std::find(children_.begin(), children_.end(), pid) == children_.end()) return -1;
  ::kill(pid, SIGTERM);
  return Wait(pid);
}

}  // namespace zorvane::test
