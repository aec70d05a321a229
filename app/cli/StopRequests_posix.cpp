#include "StopRequests.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>

namespace {

// The signal handler only writes the signal's number into a pipe; a thread reads it and runs
// the handler outside the signal's context.
int gStopPipe[2] = {-1, -1};
int gDonePipe[2] = {-1, -1};
volatile sig_atomic_t gRequests = 0;
std::atomic<bool> gStopped{false};
std::thread gWatcher;

void OnStopSignal(int signal) {
  if (gRequests++ > 0) _exit(128 + signal);
  const char byte = static_cast<char>(signal);
  const ssize_t ignored = write(gStopPipe[1], &byte, 1);
  (void)ignored;
}

void ClosePipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

StopRequests::StopRequests(std::function<void(int signal)> onStop) {
  if (pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (pipe2(gDonePipe, O_CLOEXEC) != 0) {
    ClosePipe(gStopPipe);
    return;
  }
  gRequests = 0;
  gStopped = false;
  gWatcher = std::thread([onStop = std::move(onStop)] {
    pollfd fds[2] = {{gStopPipe[0], POLLIN, 0}, {gDonePipe[0], POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    char signal = 0;
    if (fds[0].revents != 0 && read(gStopPipe[0], &signal, 1) == 1) {
      gStopped = true;
      onStop(static_cast<unsigned char>(signal));
    }
  });
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  watching_ = sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

StopRequests::~StopRequests() {
  if (!gWatcher.joinable()) return;
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  const char byte = 1;
  const ssize_t ignored = write(gDonePipe[1], &byte, 1);
  (void)ignored;
  gWatcher.join();
  ClosePipe(gStopPipe);
  ClosePipe(gDonePipe);
}

bool StopRequests::Stopped() const {
  return gStopped;
}
