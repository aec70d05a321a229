// Runs the printer simulator program for a test: started with the given options on a fresh
// link in a temporary folder, stopped with SIGTERM when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zorvane::test {

// How to start the simulator beyond its options.
struct SimSetup {
  bool link = true;   // pass `--link <dir>/printer`
  std::string netns;  // run it inside this network namespace (a name under /run/netns)
  int readyTimeoutMs = 10000;
};

class SimProcess {
 public:
  // Starts `zorvane-sim --link <dir>/printer <options...>` and waits until it serves (its first
  // "ready" line). "{dir}" in an option stands for the simulator's temporary folder.
  explicit SimProcess(std::vector<std::string> options = {}, const SimSetup& setup = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool Ready() const { return ready_; }
  // The path to open as a serial port.
  const std::string& Link() const { return link_; }
  std::string File(const std::string& name) const { return dir_.File(name); }

  // Waits up to `timeoutMs` for a line on the simulator's stdout that contains `text`.
  bool WaitForOutput(const std::string& text, int timeoutMs = 5000);
  // The first line on stdout that starts with `prefix` (waiting up to `timeoutMs` for it), with
  // the prefix taken off; empty when none came.
  std::string OutputAfter(const std::string& prefix, int timeoutMs = 5000);
  // Every line the simulator printed on stdout so far.
  const std::vector<std::string>& OutputLines() const { return lines_; }
  // Everything the simulator logged so far.
  std::string Log() const;
  // Stops it and returns its exit status (-1 if it did not exit normally).
  int Stop();

 private:
  bool ReadLine(std::string& line, int timeoutMs);
  // Reads whatever arrived without waiting.
  void Drain();

  TempDir dir_;
  std::string link_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  bool ready_ = false;
};

}  // namespace zorvane::test
