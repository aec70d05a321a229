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
};

extern const std::vector<OptionRule> kPrintOptions;

enum class PrintParse { kOk, kUsageError, kFileFailed };

// Builds the job from the command's options, reading the text files. A usage error's message
// names the option and says what it takes; kFileFailed: a file cannot be read or is not
// text of the chosen encoding.
PrintParse ParsePrintJob(const ParsedCommandLine& line, PrintJob& job, std::string& error);

// Runs zorvane print; returns the exit status. Messages go to stderr.
int RunPrint(const PrintJob& job);

extern const char kPrintHelp[];

}  // namespace zvtool
