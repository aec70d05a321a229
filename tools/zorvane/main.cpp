// zorvane: prints receipts from scripts and shells, shows a printer's status and draws
// captured printer output, through the zorvane library's public interface.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zorvane/zorvane.h>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "PortName.h"
#include "PreviewCommand.h"
#include "PrintCommand.h"
#include "StatusCommand.h"
#include "Usage.h"

#ifndef ZORVANE_TOOL_VERSION
#define ZORVANE_TOOL_VERSION "unknown"
#endif

namespace {

using namespace zvtool;

// Returns the exit status so that callers can report and leave main in one statement. An empty
// command points at the general help; "print" yields "Try 'zorvane print --help' for more
// information." The message goes to stderr, keeping stdout free for real output.
int UsageError(const std::string& command, const std::string& message) {
  const std::string help = command.empty() ? "zorvane --help" : "zorvane " + command + " --help";
  std::fprintf(stderr, "zorvane: %s\nTry '%s' for more information.\n", message.c_str(),
               help.c_str());
  return kExitUsage;
}

void ShowHelp(const std::string& command) {
  if (command == "print") {
    std::printf("%s%s\n%s", kPrintHelp, kPortFormsHelp, kPrintExitStatusHelp);
  } else if (command == "status") {
    std::printf("%s\n%s", kStatusHelp, kStatusExitStatusHelp);
  } else if (command == "preview") {
    std::printf("%s\n%s", kPreviewHelp, kPreviewExitStatusHelp);
  } else {
    std::printf("%s\nPORT:\n%s\n%s", kToolHelp, kPortFormsHelp, kExitStatusHelp);
  }
}

// --verbose: the library's diagnostic lines on stderr, as they come (never stdout, which may
// carry printer data).
void RB_CALL WriteDiagnosticLine(const char* line, void* /*user*/) {
  std::fputs(line, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  bool verbose = false, version = false, help = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!optionsEnded && argument == "--verbose") {
      verbose = true;
    } else if (!optionsEnded && argument == "--version") {
      version = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      help = true;
    } else {
      if (argument == "--") optionsEnded = true;
      arguments.push_back(argument);
    }
  }
  if (verbose) RB_Library_SetDebugHandler(WriteDiagnosticLine, nullptr);
  const std::string command = arguments.empty() ? std::string() : arguments.front();
  const bool known = command == "print" || command == "status" || command == "preview";
  if (help) {
    ShowHelp(known ? command : std::string());
    return kExitSuccess;
  }
  if (version) {
    std::printf("zorvane %s\nlibzorvane %s\n", ZORVANE_TOOL_VERSION, RB_Library_Version());
    return kExitSuccess;
  }
  if (command.empty()) return UsageError("", "no command given (print, status or preview)");
  if (!known) {
    if (command[0] == '-') return UsageError("", "expected a command before '" + command + "'");
    return UsageError("", "unknown command '" + command + "' (print, status or preview)");
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  const std::vector<OptionRule>& rules = command == "print"    ? kPrintOptions
                                         : command == "status" ? kStatusOptions
                                                               : kPreviewOptions;
  ParsedCommandLine line;
  std::string error;
  if (!ParseCommandLine(rest, rules, line, error)) return UsageError(command, error);
  if (command == "print") {
    PrintJob job;
    switch (ParsePrintJob(line, job, error)) {
      case PrintParse::kUsageError:
        return UsageError(command, error);
      case PrintParse::kFileFailed:
        std::fprintf(stderr, "zorvane: %s\n", error.c_str());
        if (!job.hint.empty()) std::fprintf(stderr, "zorvane: try: %s\n", job.hint.c_str());
        return kExitFailed;
      case PrintParse::kOk:
        break;
    }
    return RunPrint(job);
  }
  if (command == "status") {
    StatusJob job;
    if (!ParseStatusJob(line, job, error)) return UsageError(command, error);
    return RunStatus(job);
  }
  PreviewJob job;
  if (!ParsePreviewJob(line, job, error)) return UsageError(command, error);
  return RunPreview(job);
}
