// zorvane-printer-app: an IPP Everywhere printer application for the zorvane receipt printers,
// on PAPPL's main loop (server, add, submit, printers, status, jobs, shutdown, ...). Any CUPS,
// phone or other IPP client prints to it without a driver; it prints through the library.
//
// Besides PAPPL's own options, the server takes -o spool-directory=DIR (default: the user's
// runtime or temporary folder), -o state-file=FILE (where printers and settings are kept),
// -o server-port=N (default 8631) and -o log-file=FILE, -o log-level=LEVEL. It listens on the
// loopback addresses and on PAPPL's local socket only.
#include <pappl/pappl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DeclaredFormat.h"
#include "ZorvaneDevice.h"
#include "ZorvaneDriver.h"

namespace {

using namespace zorvane::printerapp;

constexpr char kName[] = "zorvane-printer-app";
constexpr int kDefaultPort = 8631;

std::string Option(int count, cups_option_t* options, const char* name,
                   const std::string& fallback) {
  const char* value = cupsGetOption(name, count, options);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::string StateFile;

bool SaveState(pappl_system_t* system, void*) {
  return papplSystemSaveState(system, StateFile.c_str());
}

pappl_loglevel_t LogLevel(const std::string& name) {
  if (name == "debug") return PAPPL_LOGLEVEL_DEBUG;
  if (name == "warn") return PAPPL_LOGLEVEL_WARN;
  if (name == "error") return PAPPL_LOGLEVEL_ERROR;
  return PAPPL_LOGLEVEL_INFO;
}

pappl_system_t* CreateSystem(int count, cups_option_t* options, void*) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const std::string spool = Option(count, options, "spool-directory",
                                   base + "/" + kName + "-" + std::to_string(getuid()));
  StateFile = Option(count, options, "state-file", spool + "/" + kName + ".state");
  const int port =
      std::atoi(Option(count, options, "server-port", std::to_string(kDefaultPort)).c_str());
  const std::string log = Option(count, options, "log-file", spool + "/" + kName + ".log");
  pappl_system_t* system = papplSystemCreate(
      static_cast<pappl_soptions_t>(PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                                    PAPPL_SOPTIONS_WEB_LOG | PAPPL_SOPTIONS_NO_TLS),
      kName, port, "_print,_universal", spool.c_str(), log.c_str(),
      LogLevel(Option(count, options, "log-level", "info")), nullptr, false);
  if (system == nullptr) return nullptr;
  // Loopback only: sharing the printer goes through a CUPS that shares it.
  papplSystemAddListeners(system, "localhost");
  papplSystemSetPrinterDrivers(system, 2, kDrivers, AutoAddCallback, nullptr, DriverCallback,
                               nullptr);
  AddPictureFilters(system);
  GiveReasonForUntakenFormats(system);
  papplSystemSetFooterHTML(system, "zorvane receipt printers");
  papplSystemLoadState(system, StateFile.c_str());
  papplSystemSetSaveCallback(system, SaveState, nullptr);
  return system;
}

}  // namespace

// PAPPL's main loop (libpappl 1.3) keeps the option list it parses from the command line and,
// in its client subcommands, the connection to the server (both allocated inside libcups)
// until the process ends. Those are libpappl's, not ours to free; under LeakSanitizer they
// would turn every subcommand's exit status into a failure, so allocations made inside libcups
// are left out of this program's leak report. The program's own code allocates nothing there.
extern "C" const char* __lsan_default_suppressions() {
  // papplSystemSetFooterHTML's copy is never freed by papplSystemDelete in 1.3.
  return "leak:libcups.so\nleak:papplSystemSetFooterHTML\n";
}

int main(int argc, char* argv[]) {
  AddZorvaneScheme();
  const int status =
      papplMainloop(argc, argv, "1.0.7", "zorvane receipt printers", 2, kDrivers, AutoAddCallback,
                    DriverCallback, nullptr, nullptr, CreateSystem, nullptr, nullptr);
  if (status == 0 && argc >= 2 && std::strcmp(argv[1], "options") == 0) PrintDriverOptions(stdout);
  return status;
}
