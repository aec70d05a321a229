// Two network namespaces joined by a veth pair, for tests that broadcast: the host side has
// 198.51.100.1/24, the printer side 198.51.100.2/24, both have loopback up, a route for
// 255.255.255.255 through the veth and no route anywhere else. Broadcasts never leave them.
// Everything is deleted when the object goes (processes started inside are killed first).
//
// Code runs inside a namespace on a thread of its own that joins it (setns affects only the
// calling thread; sockets belong to the namespace they were created in), or as a child process
// through `ip netns exec`.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane::test {

class NetNamespacePair {
 public:
  static constexpr const char* kHostAddress = "198.51.100.1";
  static constexpr const char* kPrinterAddress = "198.51.100.2";

  NetNamespacePair();
  ~NetNamespacePair();
  NetNamespacePair(const NetNamespacePair&) = delete;
  NetNamespacePair& operator=(const NetNamespacePair&) = delete;

  // False when the pair could not be made; Error() says why (for the failing assertion).
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

  const std::string& HostNamespace() const { return host_; }
  const std::string& PrinterNamespace() const { return printer_; }
  const std::string& HostDevice() const { return hostDevice_; }
  const std::string& PrinterDevice() const { return printerDevice_; }

  // Runs `ip -n NS ARGS...`; true when it exits with 0.
  bool Ip(const std::string& ns, const std::vector<std::string>& args);
  // Runs `function` on a new thread that has joined `ns` and waits for it. False (and the
  // function not run) when the namespace could not be joined.
  bool RunIn(const std::string& ns, const std::function<void()>& function);
  // Starts `function` on a thread inside `ns`; join it yourself. `joined` tells whether the
  // thread got into the namespace (the function runs only then).
  std::thread StartIn(const std::string& ns, std::function<void()> function, bool* joined);
  // Starts `argv` inside `ns` (ip netns exec) with its stdout on a pipe; the pid, or -1.
  pid_t Spawn(const std::string& ns, const std::vector<std::string>& argv, int* stdoutFd);
  // Waits for a process started with Spawn and returns its exit status (-1 if it did not exit
  // normally); afterwards the destructor leaves it alone.
  int Wait(pid_t pid);
  // Sends SIGTERM to a process started with Spawn and waits for it.
  int Stop(pid_t pid);

 private:
  bool Make();
  static bool Run(const std::vector<std::string>& argv, std::string* output = nullptr);

  bool ok_ = false;
  std::string error_;
  std::string host_;
  std::string printer_;
  std::string hostDevice_;
  std::string printerDevice_;
  std::vector<pid_t> children_;
};

// Joins the namespace `ns` (by name, as `ip netns` made it) on the calling thread.
bool JoinNetNamespace(const std::string& ns);

}  // namespace zorvane::test
