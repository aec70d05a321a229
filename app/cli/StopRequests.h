// Requests to stop the program while a job runs: SIGINT (Ctrl-C) and SIGTERM on Linux; Ctrl-C,
// Ctrl-Break and the console being closed on Windows (its console control handler). The first
// request calls the handler so that the job can close its port and end; a second one ends the
// program at once. The exit status of a stopped job is 128 + the signal's number, as a shell
// reports a program that a signal ended: Ctrl-C stands for SIGINT, the others for SIGTERM.
#pragma once

#include <functional>

class StopRequests {
 public:
  // `onStop` runs on a thread of its own (never in a signal handler) with the signal's number.
  // Only one object watches at a time.
  explicit StopRequests(std::function<void(int signal)> onStop);
  // Stops watching; the system's default handling comes back.
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // False when the requests could not be watched.
  bool Watching() const { return watching_; }
  // True once a request arrived.
  bool Stopped() const;

 private:
  bool watching_ = false;
};
