// The tools' command lines: the shared option splitter, the number and port-name parsers, the
// zorvane tool's print, preview and status job parsers and the simulator's option table, on
// any arguments. A print job that
// parses is then built into a memory buffer, as the tool builds it before a port opens, so
// the values that got through reach the library's command builders. Options that name files
// (--file, --image, --font) are left out: the fuzzer would otherwise read whatever file it
// happens to name.
//
// Input: the command's arguments, one a line; the first line picks the command (its first
// byte: print, preview or status; a first line "sim" picks the simulator).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckDigit.h"
#include "CommandLine.h"
#include "PortName.h"
#include "PreviewCommand.h"
#include "PrintCommand.h"
#include "SimOptions.h"
#include "StatusCommand.h"
#include "zorvane/zorvane.h"

using namespace zvtool;

namespace {

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(data[i]));
    }
  }
  return lines;
}

bool NamesAFile(const std::string& argument) {
  for (const char* option : {"--file", "--image", "--font"})
    if (argument.compare(0, std::string(option).size(), option) == 0) return true;
  return false;
}

void RunPrint(const ParsedCommandLine& line) {
  PrintJob job;
  std::string error;
  const PrintParse parsed = ParsePrintJob(line, job, error);
  if (parsed != PrintParse::kOk) {
    if (error.empty()) std::abort();
    return;
  }
  RB_HANDLE buffer = RB_Port_OpenMemoryBuffer(1 << 20);
  if (buffer == nullptr) std::abort();
  for (const PrintStep& step : job.steps)
    (void)step.call(buffer);
  RB_Port_Close(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::vector<std::string> arguments = Lines(data, size);
  const bool simulator = arguments.front() == "sim";
  const char command = arguments.front().empty() ? 'p' : arguments.front()[0];
  arguments.erase(arguments.begin());
  for (const std::string& argument : arguments)
    if (NamesAFile(argument)) return 0;

  // The parsers under the commands, on every argument.
  for (const std::string& argument : arguments) {
    uint64_t number = 0;
    if (ParseNumber(argument, 0, 65535, number) && number > 65535) std::abort();
    PortName port;
    std::string error;
    if (!ParsePortName(argument, port, error) && error.empty()) std::abort();
    char expected = 0;
    (void)CheckDigitMatches("ean13", argument, expected);
    (void)CheckDigitMatches("upce", argument, expected);
  }

  if (simulator) {
    zorvane::sim::SimOptions options;
    std::string error;
    const zorvane::sim::SimParse parsed = zorvane::sim::ParseSimOptions(arguments, options, error);
    if (parsed == zorvane::sim::SimParse::kUsageError && error.empty()) std::abort();
    return 0;
  }
  const std::vector<OptionRule>& rules = command % 3 == 0   ? kPrintOptions
                                         : command % 3 == 1 ? kPreviewOptions
                                                            : kStatusOptions;
  ParsedCommandLine line;
  std::string error;
  if (!ParseCommandLine(arguments, rules, line, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (command % 3 == 0) {
    RunPrint(line);
  } else if (command % 3 == 1) {
    PreviewJob job;
    if (!ParsePreviewJob(line, job, error) && error.empty()) std::abort();
  } else {
    StatusJob job;
    if (!ParseStatusJob(line, job, error) && error.empty()) std::abort();
  }
  return 0;
}
