// zorvane status: opens the printer in status-report mode and shows what it reports (status,
// resolution, firmware identification, real-time status and the state in words), as lines or
// one JSON object; the exit status says whether the printer can print. --watch then prints
// every change until interrupted.
#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"
#include "PortName.h"

namespace zvtool {

struct StatusJob {
  PortName port;
  uint32_t baud = kDefaultBaud;
  bool watch = false;
  bool json = false;
};

extern const std::vector<OptionRule> kStatusOptions;

bool ParseStatusJob(const ParsedCommandLine& line, StatusJob& job, std::string& error);

int RunStatus(const StatusJob& job);

extern const char kStatusHelp[];

}  // namespace zvtool
