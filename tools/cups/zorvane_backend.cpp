// zorvane: the CUPS backend of the zorvane receipt printers.
//   zorvane                                     lists the printers it finds
//   zorvane job user title copies options [file] copies the job to DEVICE_URI
// It opens the printer through the library (status reports where the printer gives them),
// waits without sending while the printer reports paper out, an open cover or another error,
// and tells CUPS through STATE:, INFO: and DEBUG: lines on standard error.
//
// The exit code makes cupsd neither lose nor repeat a job: a job is done (0) only when the
// printer took all of it; before its first byte went out a failure asks for the job again
// (retry), after that the job is held with the reason, since sending it again would print its
// start twice.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <zorvane/zorvane.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceList.h"
#include "DeviceUri.h"
#include "PrinterLink.h"
#include "StateReasons.h"

namespace {

using namespace zorvane::cups;

// Exit codes of CUPS backends.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;
constexpr int kBackendHold = 3;
constexpr int kBackendStop = 4;
constexpr int kBackendRetryCurrent = 7;

constexpr int kReconnectMs = 5000;
constexpr int kStatusPollMs = 1000;
constexpr int kReportPollMs = 250;
// The longest the printer may take to accept one piece of the job, however it takes it.
constexpr uint32_t kWriteTimeoutMs = 60000;
constexpr size_t kChunk = 16384;

std::atomic<bool> cancelled{false};

void OnTerm(int) {
  cancelled = true;
}

// Sleeps `ms` unless the job is cancelled first.
void Pause(int ms) {
  for (int slept = 0; slept < ms && !cancelled; slept += 50)
    poll(nullptr, 0, 50);
}

void ListDevices() {
  std::printf(
      "network zorvane \"Unknown\" \"Zorvane receipt printer (zorvane://tcp/HOST:9100)\"\n");
  for (const FoundDevice& device : FindDevices()) {
    std::printf("%s %s \"Unknown\" \"%s\" \"\" \"\"\n", device.deviceClass.c_str(),
                device.uri.c_str(), device.info.c_str());
  }
  std::fflush(stdout);
}

// Opens the printer, trying again every few seconds while it cannot be reached.
bool Connect(PrinterLink& link, const DeviceUri& uri, StateReasons& reasons) {
  bool said = false;
  while (!cancelled) {
    std::string error;
    if (link.Open(uri, error)) {
      if (said) reasons.Clear();
      std::fprintf(stderr, "DEBUG: connected%s\n",
                   link.InReportMode() ? " in status-report mode" : " without status reports");
      return true;
    }
    std::fprintf(stderr, "DEBUG: cannot open the printer: %s\n", error.c_str());
    reasons.Set({zorvane::printerstate::IppKeyword(IppReason::kConnectingToDevice)},
                "Waiting for the printer: " + error);
    said = true;
    Pause(kReconnectMs);
  }
  return false;
}

// Before the job: asks the printer until it can print. Nothing but status requests is sent.
bool WaitUntilReady(PrinterLink& link, StateReasons& reasons) {
  while (!cancelled) {
    const PrinterState state = link.Query();
    if (!state.known) {
      std::fprintf(stderr, "DEBUG: no real-time status answer; printing without it\n");
      return true;
    }
    reasons.Set(state.ReasonKeywords(), state.Message());
    if (state.CanPrint()) return true;
    Pause(kStatusPollMs);
    if (!link.IsOpen()) return false;
  }
  return false;
}

// Inside the job: while the status reports say the printer cannot print, send nothing.
bool WaitWhileReportedError(PrinterLink& link, StateReasons& reasons) {
  PrinterState state = link.Reported();
  while (!cancelled && link.IsOpen() && !state.CanPrint()) {
    reasons.Set(state.ReasonKeywords(), state.Message());
    Pause(kReportPollMs);
    state = link.Reported();
  }
  if (!cancelled && link.IsOpen()) reasons.Set(state.ReasonKeywords(), state.Message());
  return !cancelled && link.IsOpen();
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stderr, nullptr, _IONBF, 0);
  struct sigaction term {};
  term.sa_handler = OnTerm;
  sigaction(SIGTERM, &term, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (argc == 1) {
    ListDevices();
    return kBackendOk;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return kBackendFailed;
  }
  const char* uriText = std::getenv("DEVICE_URI");
  if (uriText == nullptr) uriText = argv[0];
  DeviceUri uri;
  std::string error;
  if (!ParseDeviceUri(uriText, uri, error)) {
    std::fprintf(stderr, "ERROR: bad device URI \"%s\": %s\n", uriText, error.c_str());
    return kBackendStop;
  }
  int input = STDIN_FILENO;
  if (argc == 7) {
    input = open(argv[6], O_RDONLY | O_CLOEXEC);
    if (input < 0) {
      std::fprintf(stderr, "ERROR: cannot open %s: %s\n", argv[6], std::strerror(errno));
      return kBackendFailed;
    }
  }

  StateReasons reasons(stderr);
  PrinterLink link;
  if (!Connect(link, uri, reasons)) return kBackendOk;  // cancelled
  while (!WaitUntilReady(link, reasons)) {
    if (cancelled) return kBackendOk;
    std::fprintf(stderr, "DEBUG: the printer went away while waiting; connecting again\n");
    if (!Connect(link, uri, reasons)) return kBackendOk;
  }

  const PrinterLink::StopTest stop = [] { return cancelled.load(); };
  std::vector<uint8_t> chunk(kChunk);
  bool writeFailed = false;
  while (!cancelled) {
    const ssize_t n = read(input, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "ERROR: cannot read the job: %s\n", std::strerror(errno));
      return link.Sent() == 0 ? kBackendFailed : kBackendHold;
    }
    if (n == 0) break;
    if (link.InReportMode() && !WaitWhileReportedError(link, reasons)) break;
    if (!link.WriteAll(chunk.data(), static_cast<size_t>(n), kWriteTimeoutMs, stop)) {
      writeFailed = !link.Stopped();
      break;
    }
    std::fprintf(stderr, "DEBUG: %llu bytes sent\n", static_cast<unsigned long long>(link.Sent()));
  }
  if (!cancelled && !writeFailed && !link.Finish(kWriteTimeoutMs, stop)) writeFailed = !cancelled;
  if (cancelled) {
    // Ends at once: the system closes the connection; waiting for the printer is for jobs that
    // are meant to arrive.
    std::fprintf(stderr, "INFO: Job cancelled after %llu bytes\n",
                 static_cast<unsigned long long>(link.Sent()));
    std::fflush(stderr);
    std::_Exit(kBackendOk);
  }
  const uint64_t sent = link.Sent();
  const bool delivered = !writeFailed && link.Close();
  if (!delivered) {
    if (sent == 0) {
      std::fprintf(stderr, "ERROR: the printer took nothing: %s; trying the job again\n",
                   link.Error().c_str());
      return kBackendRetryCurrent;
    }
    std::fprintf(stderr,
                 "ERROR: the printer did not take the whole job (%llu bytes sent): %s; the job "
                 "is held, release it to print it again from its start\n",
                 static_cast<unsigned long long>(sent), link.Error().c_str());
    return kBackendHold;
  }
  reasons.Clear();
  std::fprintf(stderr, "INFO: %llu bytes sent to the printer\n",
               static_cast<unsigned long long>(sent));
  if (input != STDIN_FILENO) close(input);
  return kBackendOk;
}
