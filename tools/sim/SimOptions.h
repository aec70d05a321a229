// zorvane-sim's command line: one table of options, each with a small handler that checks its
// value and stores it, parsed by the tools' shared option parser and number grammar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FaultInjector.h"
#include "FirmwareDevice.h"
#include "NetAddress.h"
#include "NetworkPackets.h"
#include "PreviewSettings.h"
#include "SerialSimulator.h"
#include "StatusResponder.h"
#include "UsbFixture.h"

namespace zorvane::sim {

struct NetworkOptions {
  Ipv4 bind = {127, 0, 0, 1};
  int tcpPort = -1;  // -1: not served
  int udpPort = -1;
  bool discovery = false;
  bool airkiss = false;
  bool ipGiven = false;
  NetworkIdentity identity;

  bool Any() const { return tcpPort >= 0 || udpPort >= 0 || discovery || airkiss; }
};

// Everything the command line sets.
struct SimOptions {
  SerialOptions serial;
  FirmwareSettings firmware;
  FaultSettings faults;
  StatusSettings status;
  NetworkOptions network;
  UsbFixtureOptions usb;
  PreviewSettings preview;
  std::string flashImagePath;
  uint64_t flashPatternSize = 65536;
  std::string linkPath;
  std::string recordPath;
  std::string controlPath;
};

enum class SimParse { kRun, kHelp, kUsageError };

// Parses the arguments (without the program's name). kUsageError with `error` naming the option
// and what it takes; kHelp when --help or -h stands anywhere before "--".
SimParse ParseSimOptions(const std::vector<std::string>& arguments, SimOptions& options,
                         std::string& error);

// The --help text, every option.
std::string SimUsageText();

}  // namespace zorvane::sim
