// A pseudo-terminal pair standing in for a serial printer: the library opens the slave side
// by its name, the test plays the printer on the master side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/linux/SerialLine.h"

namespace zorvane::test {

class Pty {
 public:
  Pty();  // throws std::runtime_error when no pty can be had
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // "/dev/pts/N".
  const std::string& SlaveName() const { return slaveName_; }
  // A descriptor of the slave side that the test keeps (line settings are read through it).
  int Slave() const { return slave_; }
  int Master() const { return master_; }

  // Sends bytes as the printer, waiting for room up to `timeoutMs`; returns the count sent.
  size_t Send(const std::vector<uint8_t>& bytes, int timeoutMs = 5000);
  size_t Send(const std::string& text, int timeoutMs = 5000);
  // Receives what the library wrote: up to `count` bytes, waiting up to `timeoutMs` in all.
  std::vector<uint8_t> Receive(size_t count, int timeoutMs = 5000);
  // Discards whatever the library wrote so far.
  void DrainMaster();

  // The printer goes away: the master side closes, the slave side hangs up.
  void CloseMaster();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
};

// The line settings of a tty, read with termios2 (which shows any baud rate).
using LineSettings = serial_line::LineFlags;
LineSettings ReadLineSettings(int fd);  // throws std::runtime_error on failure
// Whether the tty has exclusive mode on (TIOCGEXCL).
bool IsExclusive(int fd);

// Number of threads this process runs now.
int ThreadCount();
// The same, after one thread was started and joined, so that helper threads that a runtime
// (ThreadSanitizer) starts with the first thread of a process are already counted.
int SettledThreadCount();
// Number of descriptors this process has open now.
int OpenDescriptorCount();

}  // namespace zorvane::test
