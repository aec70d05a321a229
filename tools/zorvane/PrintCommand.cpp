// zorvane print: runs a job that PrintJobParser.cpp built, first into a memory buffer, then on
// the printer's port.
#include "PrintCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ExitStatus.h"
#include "OpenFailure.h"
#include "PrinterState.h"
#include "UdpProbe.h"

namespace zvtool {
namespace {

// The dry run collects the whole job; jobs beyond this are refused.
constexpr int32_t kLargestJob = 64 << 20;
// How long the state query before printing waits for an answer.
constexpr uint32_t kStateQueryMs = 1000;

// Runs the steps on `handle`; the index of the first that failed, or steps.size().
size_t RunSteps(const PrintJob& job, RB_HANDLE handle, bool checkAsDryRun, std::string& error) {
  for (size_t i = 0; i < job.steps.size(); ++i) {
    const PrintStep& step = job.steps[i];
    // Marks where this step's bytes begin in the buffer, so that the length check below looks at
    // this command and not at earlier ones.
    const int32_t before = checkAsDryRun ? RB_Port_GetMemoryBufferDataLength(handle) : 0;
    if (step.call(handle) != 1) {
      error = RB_Library_GetLastErrorText();
      return i;
    }
    if (checkAsDryRun && step.checkBarcodeLength) {
      const int32_t after = RB_Port_GetMemoryBufferDataLength(handle);
      const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(handle);
      // The command is 1D 6B t n and then the code, so n sits at offset 3 and does not count the 4
      // bytes up to itself. A code of 300 bytes cannot have its length in one byte (the low byte
      // of 300 is 44), so n and the real length differ and the step fails. The size test goes
      // first, so that offset 3 is known to exist.
      if (after - before < 4 || data[before + 3] != after - before - 4) {
        error = "its code is longer than the 255 bytes the printer's command can carry";
        return i;
      }
    }
  }
  return job.steps.size();
}

// A pipe may take only part of the data, so the loop goes on from where the last write stopped. An
// interrupted write is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "zorvane: %s\n", line.c_str());
}
}  // namespace

int RunPrint(const PrintJob& job) {
  for (const std::string& note : job.notes)
    Say(note);
  // Every call first goes into a memory buffer: what fails there fails before the printer got
  // half a receipt.
  RB_HANDLE dryRun = RB_Port_OpenMemoryBuffer(kLargestJob);
  if (dryRun == nullptr) {
    Say("out of memory");
    return kExitFailed;
  }
  std::string cause;
  const size_t failed = RunSteps(job, dryRun, true, cause);
  if (failed < job.steps.size()) {
    const PrintStep& step = job.steps[failed];
    std::string line = "cannot print " + step.what;
    if (!cause.empty()) line += ": " + cause;
    Say(line);
    // The advice hangs on the wording of `what` set in PrintJobParser.cpp ("the image ...", "the
    // barcode"), so a change of those texts must be made here as well.
    if (step.what.rfind("the image", 0) == 0) {
      Say("try: a BMP, PNG, JPEG, GIF or TGA file of at most 2^27 dots; --width scales it");
    } else if (step.what != "the barcode") {
      Say("try: text in UTF-8 whose every character the chosen --encoding has");
    }
    RB_Port_Close(dryRun);
    return kExitFailed;
  }

  // For standard output the dry run's buffer is itself the output, so the steps are not run again.
  // It is closed only after the write, which reads straight from it.
  if (job.port.kind == PortKind::kStdout) {
    const bool written = WriteAll(STDOUT_FILENO, RB_Port_GetMemoryBufferDataPointer(dryRun),
                                  static_cast<size_t>(RB_Port_GetMemoryBufferDataLength(dryRun)));
    // Saved at once, since closing the buffer may change errno before the message is built.
    const int writeError = errno;
    RB_Port_Close(dryRun);
    if (!written) {
      Say(std::string("cannot write to standard output: ") + std::strerror(writeError));
      return kExitFailed;
    }
    return kExitSuccess;
  }
  RB_Port_Close(dryRun);

  // UDP has no connection to set up, so an open can succeed with nobody there; the probe is made
  // for this kind only.
  if (job.port.kind == PortKind::kUdp && UdpRefused(job.port.host, job.port.port, cause)) {
    Say(job.port.text + ": nothing listens there (" + cause + "); nothing was sent");
    Say("try: check the printer's address and UDP port");
    return kExitPortNotOpened;
  }
  OpenFailure failure;
  RB_HANDLE handle = OpenPort(job.port, job.baud, false, failure);
  if (handle == nullptr) {
    Say(job.port.text +
        " did not open: " + (failure.cause.empty() ? "no reason given" : failure.cause));
    const std::string hint = OpenFailureHint(job.port, failure);
    if (!hint.empty()) Say("try: " + hint);
    return kExitPortNotOpened;
  }
  if (job.checkState) {
    PrinterState state;
    // A missing or unreadable answer does not stop the job. Only a decoded state that rules out
    // printing does, and its own exit status is returned so that a script can tell paper out from
    // an open cover.
    const uint32_t answer = RB_Pos_QueryRTStatus(handle, kStateQueryMs);
    if (answer == 0 || !DecodeRealTimeStatus(answer, state)) {
      Say("the printer did not report its state; printing without the check");
    } else if (StateExitStatus(state) != kExitSuccess) {
      RB_Port_Close(handle);
      Say("the printer cannot print: " + StateWords(state) + "; nothing was sent");
      Say("try: " + StateHint(state) + "; --force sends anyway");
      return StateExitStatus(state);
    }
  }
  // The same callables ran in the dry run, so a step must not use up or change what it captured.
  const size_t stopped = RunSteps(job, handle, false, cause);
  if (stopped < job.steps.size()) {
    RB_Port_Close(handle);
    Say("the printer did not take " + job.steps[stopped].what +
        (cause.empty() ? std::string() : ": " + cause));
    // If the very first step failed, the connection is the likely cause; after that, part of the
    // receipt may already be on paper.
    Say(stopped == 0 ? "try: check the cable, the line settings (--baud) and the printer's power"
                     : "try: check the printer (paper, cover, cable); the receipt may be "
                       "incomplete");
    return kExitFailed;
  }
  int result = kExitSuccess;
  if (job.wait && RB_Pos_QueryPrintResult(handle, job.waitMs) != 1) {
    PrinterState state;
    const uint32_t answer = RB_Pos_QueryRTStatus(handle, kStateQueryMs);
    // `state` is filled only when this is true, so the uses below test `known` first.
    const bool known = answer != 0 && DecodeRealTimeStatus(answer, state);
    Say("the printer did not confirm that it printed the job" +
        (known ? " (it is " + StateWords(state) + ")" : std::string()));
    Say(known && StateExitStatus(state) != kExitSuccess
            ? "try: " + StateHint(state) + ", then print again"
            : "try: check the printer; --wait-ms gives a long job more time");
    result = kExitFailed;
  }
  // The close is where a network printer's loss shows: a reset, or bytes it never took.
  if (RB_Port_Close(handle) != 1 && result == kExitSuccess) {
    // The close stands first in the condition, so the port is closed even after a failed wait, but
    // then no second failure is reported.
    const char* reason = RB_Library_GetLastErrorText();
    Say(std::string("the printer did not take the whole job: ") +
        (reason != nullptr && *reason != '\0' ? reason : "no reason given"));
    Say("try: check the printer (paper, cover, cable); the receipt may be incomplete");
    result = kExitFailed;
  }
  return result;
}

}  // namespace zvtool
