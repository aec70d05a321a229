// The printer simulator serving network transports for a test:
//   zorvane-sim --bind ADDR [--tcp PORT] [--udp PORT] [--discovery] [--airkiss]
//               [--mac AA:BB:CC:DD:EE:FF] [--name NAME] [--ip ADDR]
// started in the printer's namespace of a NetNamespacePair (or directly, for loopback), its
// stdout read line by line: "ready tcp ADDR:PORT", "ready udp ADDR:PORT", "ready discovery",
// "ready airkiss", and the settings it applies ("set-ip ...", "set-name NAME", "confirm",
// "airkiss ssid=NAME password=PASS"). Stopped with SIGTERM when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zorvane::test {

class NetNamespacePair;

class NetSimProcess {
 public:
  // `net` null: runs in this process's namespace (loopback only).
  NetSimProcess(NetNamespacePair* net, const std::vector<std::string>& options);
  ~NetSimProcess();
  NetSimProcess(const NetSimProcess&) = delete;
  NetSimProcess& operator=(const NetSimProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Waits up to `timeoutMs` for a line that starts with `prefix` and returns it (empty when
  // none came). Lines seen earlier count too.
  std::string WaitForLine(const std::string& prefix, int timeoutMs = 5000);
  // The port of a "ready tcp|udp ADDR:PORT" line, 0 when none came.
  int ReadyPort(const std::string& kind, int timeoutMs = 5000);
  const std::vector<std::string>& Lines() const { return lines_; }
  // Stops the simulator now (SIGTERM) and waits until it has ended: its connections close.
  void Stop();

 private:
  bool ReadLine(int timeoutMs);

  NetNamespacePair* net_ = nullptr;
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

}  // namespace zorvane::test
