// zorvane print: turns the options into a list of library calls, checks them all against a
// memory buffer (so that a bad image or text is found before the printer gets anything) and
// then makes the same calls on the printer's port.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <zorvane/zorvane.h>

#include "CommandLine.h"
#include "PortName.h"

namespace zvtool {

// One library call of the job, with what it prints for messages ("the image logo.png").
struct PrintStep {
  std::string what;
  std::function<int(RB_HANDLE)> call;
  // A command with a one-byte length after 1D 6B t: the length must match what follows.
  bool checkBarcodeLength = false;
};

struct PrintJob {
  PortName port;
  uint32_t baud = kDefaultBaud;
  std::vector<PrintStep> steps;
  // Ask the printer's state first and send nothing when it cannot print (not with --force).
  bool checkState = true;
  // Wait for the printer to confirm the print (--wait), up to waitMs.
  bool wait = false;
  uint32_t waitMs = 0;
  // Said on stderr before anything runs (an image scaled to the paper, ...).
  std::vector<std::string> notes;
  // With a kFileFailed parse: what to try.
  std::string hint;
};

extern const std::vector<OptionRule> kPrintOptions;

enum class PrintParse { kOk, kUsageError, kFileFailed };

// Builds the job from the command's options, reading the text files. A usage error's message
// names the option and says what it takes; kFileFailed: a file cannot be read, an image is too
// large, or text has a character the printer cannot print (`job.hint` says what to try).
PrintParse ParsePrintJob(const ParsedCommandLine& line, PrintJob& job, std::string& error);

// Runs zorvane print; returns the exit status. Messages go to stderr.
int RunPrint(const PrintJob& job);

extern const char kPrintHelp[];

}  // namespace zvtool
