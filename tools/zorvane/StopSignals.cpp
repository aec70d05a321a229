/*
 * The handler writes a byte into a pipe that nobody here reads, so once a signal came the
 * descriptor stays readable for every later poll.
 */
#include "StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace zvtool {
namespace {

int stopPipe[2] = {-1, -1};
volatile sig_atomic_t stopSignals = 0;
volatile sig_atomic_t firstSignal = 0;

void OnStopSignal(int signal) {
  if (stopSignals++ > 0) _exit(128 + signal);
  // Stored before the write, so whoever sees the descriptor readable also finds the number.
  firstSignal = signal;
  const char byte = static_cast<char>(signal);
  const ssize_t ignored = write(stopPipe[1], &byte, 1);
  (void)ignored;
}

}  // namespace

bool WatchStopSignals() {
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

int StopSignalFd() {
  return stopPipe[0];
}

int StopSignal() {
  return firstSignal;
}

}  // namespace zvtool
