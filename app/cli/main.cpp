// duskforge-cli: the command-line front end to the updater's worker.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "CliArguments.h"
#include "CliLineRunner.h"
#include "CliListPorts.h"
#include "CliOutput.h"
#include "CliRunner.h"
#include "NetCommands.h"
#include "zorvane/zorvane.h"

#ifndef DUSKFORGE_CLI_VERSION
#define DUSKFORGE_CLI_VERSION "unknown"
#endif

namespace {

int interruptPipe[2] = {-1, -1};
volatile sig_atomic_t stopSignals = 0;

// The first SIGINT or SIGTERM leaves its number in a pipe; the event loop picks it up, closes
// the port and ends the job. A second one ends the program at once.
void OnStopSignal(int signal) {
  if (stopSignals++ > 0) _exit(128 + signal);
  const char byte = static_cast<char>(signal);
  const ssize_t ignored = write(interruptPipe[1], &byte, 1);
  (void)ignored;
}

bool WatchStopSignals() {
  if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

// --verbose: the library's diagnostic lines on stderr, as they come.
void RB_CALL WriteDiagnosticLine(const char* line, void* /*user_data*/) {
  std::fputs(line, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  const CliGlobalOptions global = TakeCliGlobalOptions(&arguments);
  if (global.verbose) RB_Library_SetDebugHandler(WriteDiagnosticLine, nullptr);
  if (global.version) {
    std::printf("duskforge-cli %s\nlibzorvane %s\n", DUSKFORGE_CLI_VERSION, RB_Library_Version());
    return kExitSuccess;
  }
  if (arguments.size() >= 2 && arguments.at(1) == QLatin1String("list-ports")) {
    return RunListPorts(arguments);
  }
  if (arguments.size() >= 2 && IsNetCommand(arguments.at(1))) return RunNetCommand(arguments);
  CliJob job;
  QString error;
  switch (ParseCliArguments(arguments, &job, &error)) {
    case ParseResult::Help:
      std::fputs((CliUsageText() + NetUsageText()).toLocal8Bit().constData(), stdout);
      return kExitSuccess;
    case ParseResult::UsageError:
      std::fprintf(stderr, "duskforge-cli: %s\nTry 'duskforge-cli --help' for more information.\n",
                   error.toLocal8Bit().constData());
      return kExitUsage;
    case ParseResult::Run:
      break;
  }

  // Several printers' progress lines interleave: none is redrawn in place then.
  CliOutput output(stdout, isatty(STDOUT_FILENO) == 1 && job.ports.size() <= 1, global.quiet);
  if (!WatchStopSignals()) {
    std::fputs("duskforge-cli: cannot watch for Ctrl-C\n", stderr);
    return kExitJobFailed;
  }
  QSocketNotifier interrupts(interruptPipe[0], QSocketNotifier::Read);
  const auto watch = [&interrupts](auto* runner) {
    QObject::connect(&interrupts, &QSocketNotifier::activated, runner, [runner, &interrupts] {
      char signal = 0;
      if (read(interruptPipe[0], &signal, 1) != 1) return;
      interrupts.setEnabled(false);
      runner->interrupt(static_cast<unsigned char>(signal));
    });
  };
  if (job.ports.size() > 1) {
    CliLineRunner line(job, &output, stdout, global.quiet, global.verbose);
    watch(&line);
    return line.run();
  }
  CliRunner runner(job, &output, global.verbose);
  watch(&runner);
  return runner.run();
}
