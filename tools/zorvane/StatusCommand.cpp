#include "StatusCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "ExitStatus.h"
#include "JsonText.h"
#include "OpenFailure.h"
#include "PrinterState.h"
#include "StopSignals.h"

namespace zvtool {
namespace {

constexpr uint32_t kRealTimeTimeoutMs = 1000;
constexpr uint32_t kIdentifyTimeoutMs = 1000;
// How often --watch looks whether status reports still come (they are due every second or
// so; the library calls a connection dead after 6 s without one).
constexpr int kValidityCheckMs = 1000;

// The printer events of the watched handle wake the waiting loop through this pipe.
int eventPipe[2] = {-1, -1};
// The callbacks are registered before the port is opened, so they need to know which handle
// counts. Null until RunStatus has the handle and again before it closes it; events outside that
// span are dropped.
std::atomic<RB_HANDLE> watched{nullptr};

// The pipe does not block, so a callback cannot hang here. When the pipe is full the byte is lost,
// but the unread ones already wake the loop.
void Wake(char what) {
  const ssize_t ignored = write(eventPipe[1], &what, 1);
  (void)ignored;
}

void OnStatus(RB_HANDLE handle, uint64_t, uint64_t, void*) {
  if (handle == watched.load()) Wake('s');
}

void OnClosed(RB_HANDLE handle, void*) {
  if (handle == watched.load()) Wake('c');
}

void Say(const std::string& line) {
  std::fprintf(stderr, "zorvane: %s\n", line.c_str());
}

struct Snapshot {
  uint64_t error = 0;
  uint64_t info = 0;
  bool valid = true;
};

Snapshot Take(RB_HANDLE handle) {
  Snapshot now;
  RB_Printer_GetPrinterStatusInfo(handle, &now.error, &now.info, nullptr);
  now.valid = RB_Port_IsConnectionValid(handle) == 1;
  return now;
}

std::string StatusWords(const Snapshot& s) {
  char text[96];
  // Only the error bits decide between ok and error. The widths are minimums: an error value of
  // 0x40 prints as 0x000040.
  std::snprintf(text, sizeof text, "%s, error-status 0x%06" PRIX64 ", info-status 0x%02" PRIX64,
                s.error == 0 ? "ok" : "error", s.error, s.info);
  return text;
}

std::string Clock() {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Without the flush, lines of a watch whose output goes to a pipe or file would sit in the
  // buffer.
  std::fflush(stdout);
}

std::string Identification(RB_HANDLE handle) {
  int32_t needed = 0;
  RB_Printer_GetPrinterFirmwareVersion(handle, nullptr, 0, &needed);
  // A size of 1 leaves room for the terminating zero only, so it counts as no text, like 0.
  if (needed <= 1) {
    // The reply to the open's identification request may not be in yet: ask again.
    uint8_t reply[1024];
    int32_t length = 0;
    RB_Proto_SetWorkEnabled(handle, 1);
    if (RB_Proto_CommunicationTest(handle, RB_PROTO_DEFAULT_SENDHEAD, 1000, kIdentifyTimeoutMs,
                                   sizeof reply, reply, &length, 2) == 1 &&
        length > 0) {
      return std::string(reinterpret_cast<const char*>(reply), static_cast<size_t>(length));
    }
    return "";
  }
  std::string text(static_cast<size_t>(needed), '\0');
  RB_Printer_GetPrinterFirmwareVersion(handle, text.data(), needed, &needed);
  text.resize(text.find('\0'));
  return text;
}

// Keeps printing changes until a stop signal (its exit status) or the connection's end (1).
int Watch(RB_HANDLE handle, Snapshot last) {
  while (true) {
    // Built anew on each pass, so revents is zero when poll is interrupted. The pass then goes on
    // without events, and the signal's byte is found by the next poll.
    pollfd fds[2] = {{StopSignalFd(), POLLIN, 0}, {eventPipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, kValidityCheckMs);
    if (ready < 0 && errno != EINTR) return kExitFailed;
    // Tested before the connection, so a stop request wins when both arrive together. SIGINT (2)
    // gives 130, SIGTERM (15) gives 143.
    if (fds[0].revents & POLLIN) return 128 + StopSignal();
    bool closed = false;
    if (fds[1].revents & POLLIN) {
      char events[64];
      ssize_t n = 0;
      // Empties the pipe, or poll would return at once on the next pass. The end is a read that
      // fails because the pipe does not block. Many status bytes lead to one snapshot, and a
      // single 'c' among them is enough to mark the close.
      while ((n = read(eventPipe[0], events, sizeof events)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
          closed = closed || events[i] == 'c';
      }
    }
    if (closed || RB_Port_IsOpened(handle) != 1) {
      PrintLine(Clock() + " connection lost");
      Say("the printer closed the connection; try: check its power and cable, then run again");
      return kExitFailed;
    }
    // Taken on timeouts too, not only after an event, since reports that merely stop may raise
    // none.
    const Snapshot now = Take(handle);
    if (now.valid != last.valid) {
      PrintLine(Clock() + (now.valid ? " status reports resume" : " status reports stopped"));
    }
    // Compares with the previous snapshot only: a change that is undone before the next one is not
    // printed.
    if (now.error != last.error || now.info != last.info) {
      PrintLine(Clock() + " status: " + StatusWords(now));
    }
    last = now;
  }
}

}  // namespace

const std::vector<OptionRule> kStatusOptions = {
    {"--port", true}, {"--baud", true}, {"--watch", false}, {"--json", false}};

// On false, `error` is set and `job` may be partly filled, so it must not be run.
bool ParseStatusJob(const ParsedCommandLine& line, StatusJob& job, std::string& error) {
  job = StatusJob{};
  if (!line.positional.empty()) {
    error = "unexpected argument '" + line.positional.front() + "'";
    return false;
  }
  if (!line.Has("--port")) {
    error = "--port PORT is required (serial:DEVICE, usb:NAME or tcp:HOST)";
    return false;
  }
  if (!ParsePortName(line.Value("--port"), job.port, error)) return false;
  if (job.port.kind == PortKind::kFile || job.port.kind == PortKind::kStdout ||
      job.port.kind == PortKind::kUdp) {
    error = "--port: status needs a printer that reports: a serial:, usb: or tcp: port";
    return false;
  }
  if (line.Has("--baud")) {
    uint64_t baud = 0;
    // The port is parsed before this point because the rate's validity depends on its kind.
    if (job.port.kind != PortKind::kSerial) {
      error = "--baud is for serial ports only";
      return false;
    }
    if (!ParseNumber(line.Value("--baud"), 50, 4000000, baud)) {
      error = "--baud: '" + line.Value("--baud") + "' is not a rate from 50 to 4000000";
      return false;
    }
    job.baud = static_cast<uint32_t>(baud);
  }
  job.watch = line.Has("--watch");
  job.json = line.Has("--json");
  if (job.watch && job.json) {
    error = "--json shows the state once: not with --watch";
    return false;
  }
  return true;
}

int RunStatus(const StatusJob& job) {
  if (job.watch) {
    if (!WatchStopSignals() || pipe2(eventPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      Say("cannot watch for Ctrl-C");
      return kExitFailed;
    }
    RB_Printer_AddOnPrinterStatusEvent(OnStatus, nullptr);
    RB_Port_AddOnPortClosedEvent(OnClosed, nullptr);
  }
  OpenFailure failure;
  RB_HANDLE handle = OpenPort(job.port, job.baud, true, failure);
  if (handle == nullptr) {
    if (HandshakeUnanswered(failure)) {
      Say(job.port.text + " opened, but no printer answered in status-report mode");
      Say(job.port.kind == PortKind::kSerial
              ? "try: check the cable and the rate (--baud, tried " + std::to_string(job.baud) +
                    "); the printer must support status reports"
              : "try: check the printer; it must support status reports");
    } else {
      Say(job.port.text + " did not open: " + failure.cause);
      const std::string hint = OpenFailureHint(job.port, failure);
      if (!hint.empty()) Say("try: " + hint);
    }
    return kExitPortNotOpened;
  }
  watched.store(handle);

  const Snapshot first = Take(handle);
  uint32_t resolution1 = 0, resolution2 = 0, dotsPerMm = 0;
  RB_Printer_GetPrinterResolutionInfo(handle, &resolution1, &resolution2, &dotsPerMm);
  const std::string identification = Identification(handle);
  const uint32_t realTime = RB_Pos_QueryRTStatus(handle, kRealTimeTimeoutMs);

  PrinterState state;
  const bool known = realTime != 0 && DecodeRealTimeStatus(realTime, state);
  int result = known ? StateExitStatus(state) : kExitFailed;
  char text[160];
  if (job.json) {
    std::string json = "{\"port\":" + JsonString(job.port.text);
    json += ",\"state\":" + (known ? JsonString(StateWords(state)) : std::string("null"));
    if (known) json += "," + StateJsonMembers(state);
    json += ",\"exit_status\":" + std::to_string(result);
    if (realTime == 0) {
      json += ",\"real_time_status\":null";
    } else {
      std::snprintf(text, sizeof text, ",\"real_time_status\":[%u,%u,%u,%u]", realTime & 0xFF,
                    realTime >> 8 & 0xFF, realTime >> 16 & 0xFF, realTime >> 24);
      json += text;
    }
    std::snprintf(text, sizeof text,
                  ",\"error_status\":%" PRIu64 ",\"info_status\":%" PRIu64
                  ",\"dots_per_mm\":%u,\"resolution\":[%u,%u]",
                  first.error, first.info, dotsPerMm, resolution1, resolution2);
    json += text;
    json += ",\"firmware\":" + (identification.empty() ? "null" : JsonString(identification));
    PrintLine(json + "}");
  } else {
    PrintLine("port: " + job.port.text);
    PrintLine("state: " + (known ? StateWords(state) : std::string("unknown")));
    PrintLine("status: " + StatusWords(first));
    std::snprintf(text, sizeof text, "resolution: %u dots/mm (values %u, %u)", dotsPerMm,
                  resolution1, resolution2);
    PrintLine(text);
    PrintLine("firmware: " + (identification.empty() ? "(no answer)" : identification));
    if (realTime == 0) {
      PrintLine("real-time-status: (no answer)");
    } else {
      std::snprintf(text, sizeof text,
                    "real-time-status: printer 0x%02X, off-line 0x%02X, error 0x%02X, paper 0x%02X",
                    realTime & 0xFF, realTime >> 8 & 0xFF, realTime >> 16 & 0xFF, realTime >> 24);
      PrintLine(text);
    }
  }
  if (!known) {
    Say(realTime == 0 ? "the printer did not answer the real-time status request"
                      : "the printer's real-time status answer is not a status");
    Say("try: check that the printer supports real-time status requests (DLE EOT)");
  } else if (result != kExitSuccess) {
    Say("the printer cannot print: " + StateWords(state));
    Say("try: " + StateHint(state));
  }

  if (job.watch) result = Watch(handle, first);
  watched.store(nullptr);
  RB_Port_Close(handle);
  if (job.watch) {
    RB_Printer_RemoveOnPrinterStatusEvent(OnStatus);
    RB_Port_RemoveOnPortClosedEvent(OnClosed);
  }
  return result;
}

}  // namespace zvtool
