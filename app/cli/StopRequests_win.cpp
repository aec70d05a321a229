#include "StopRequests.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <utility>

namespace {

// Windows runs the console control handler on a new thread of its own for each event, so the
// handler may call `onStop` there directly.
std::function<void(int)> gOnStop;
std::atomic<int> gRequests{0};
std::atomic<bool> gStopped{false};
// Set when the watching ends (the job is over and its port closed).
HANDLE gFinished = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  if (gRequests++ > 0) ::ExitProcess(static_cast<UINT>(128 + signal));
  gStopped = true;
  gOnStop(signal);
  // Windows ends the process as soon as the handler returns from a close, log-off or shut-down
  // event: wait (within the few seconds Windows grants) until the job has closed its port.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && gFinished != nullptr) {
    ::WaitForSingleObject(gFinished, 4000);
  }
  return TRUE;
}

}  // namespace

StopRequests::StopRequests(std::function<void(int signal)> onStop) {
  gOnStop = std::move(onStop);
  gRequests = 0;
  gStopped = false;
  gFinished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  watching_ = gFinished != nullptr && ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

StopRequests::~StopRequests() {
  if (watching_) ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  if (gFinished != nullptr) {
    ::SetEvent(gFinished);
    // A handler still waiting for the event returns now; the event itself stays until the
    // process ends, since that handler may still be using it.
  }
}

bool StopRequests::Stopped() const {
  return gStopped;
}
