// Runs the zorvane program for a test: its arguments, an optional standard input, and what it
// wrote to stdout and stderr with its exit status. A run that does not end in time is killed
// and reported as such.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zorvane::test {

struct ToolResult {
  int status = -1;  // the exit status; 128 + signal for a signal; -1 when it did not end
  std::string out;
  std::string err;
};

ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                   int timeoutMs = 30000);

// A run in the background, for commands that wait until interrupted.
class ToolProcess {
 public:
  explicit ToolProcess(const std::vector<std::string>& arguments);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Waits up to `timeoutMs` for stdout to hold `text`.
  bool WaitForOutput(const std::string& text, int timeoutMs);
  void Signal(int signal);
  // Waits up to `timeoutMs` for the end: the exit status as RunTool gives it.
  int Wait(int timeoutMs);
  const std::string& Out() const { return out_; }
  std::string Err() const;

 private:
  bool ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string out_;
  std::string errPath_;
};

// The PNG's width and height from its header; false when `bytes` is not a PNG.
bool PngSize(const std::string& bytes, int& width, int& height);

// What zbarimg reads from the image ("QR-Code:DATA" lines), or "" when it reads nothing.
std::string ZbarRead(const std::string& path);
bool HaveProgram(const std::string& name);

}  // namespace zorvane::test
