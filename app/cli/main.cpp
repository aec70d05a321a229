// duskforge-cli: the command-line front end to the updater's worker.
#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>

#include <cstdio>

#include "CliArguments.h"
#include "CliLineRunner.h"
#include "CliListPorts.h"
#include "CliOutput.h"
#include "CliRunner.h"
#include "Console.h"
#include "NetCommands.h"
#include "StopRequests.h"
#include "zorvane/zorvane.h"

#ifndef DUSKFORGE_CLI_VERSION
#define DUSKFORGE_CLI_VERSION "unknown"
#endif

namespace {

// --verbose: the library's diagnostic lines on stderr, as they come.
void RB_CALL WriteDiagnosticLine(const char* line, void* /*user_data*/) {
  std::fputs(line, stderr);
}

// Runs the job; the first Ctrl-C (or SIGTERM) closes the ports and ends it, on the event loop's
// thread.
template <typename Runner>
int RunStoppable(Runner* runner) {
  StopRequests stops([runner](int signal) {
    QMetaObject::invokeMethod(
        runner, [runner, signal] { runner->interrupt(signal); }, Qt::QueuedConnection);
  });
  if (!stops.Watching()) {
    std::fputs("duskforge-cli: cannot watch for Ctrl-C\n", stderr);
    return kExitJobFailed;
  }
  return runner->run();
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
      std::fputs(CliUsageText().toLocal8Bit().constData(), stdout);
      return kExitSuccess;
    case ParseResult::UsageError:
      std::fprintf(stderr, "duskforge-cli: %s\nTry 'duskforge-cli --help' for more information.\n",
                   error.toLocal8Bit().constData());
      return kExitUsage;
    case ParseResult::Run:
      break;
  }

  // Several printers' progress lines interleave: none is redrawn in place then.
  CliOutput output(stdout, StdoutRedrawsLines() && job.ports.size() <= 1, global.quiet);
  if (job.ports.size() > 1) {
    CliLineRunner line(job, &output, stdout, global.quiet, global.verbose);
    return RunStoppable(&line);
  }
  CliRunner runner(job, &output, global.verbose);
  return RunStoppable(&runner);
}
