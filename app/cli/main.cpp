// duskforge-cli: the command-line front end to the updater's worker.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "CliArguments.h"
#include "CliOutput.h"
#include "CliRunner.h"
#include "NetCommands.h"

namespace {

int interruptPipe[2] = {-1, -1};

// SIGINT and SIGTERM only leave a byte in a pipe; the event loop picks it up. The handler is
// installed for one signal only, so that a second Ctrl-C ends the program at once.
void OnStopSignal(int) {
  const char byte = 1;
  const ssize_t ignored = write(interruptPipe[1], &byte, 1);
  (void)ignored;
}

bool WatchStopSignals() {
  if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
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

  CliOutput output(stdout, isatty(STDOUT_FILENO) == 1);
  CliRunner runner(job, &output);
  if (!WatchStopSignals()) {
    std::fputs("duskforge-cli: cannot watch for Ctrl-C\n", stderr);
    return kExitJobFailed;
  }
  QSocketNotifier interrupts(interruptPipe[0], QSocketNotifier::Read);
  QObject::connect(&interrupts, &QSocketNotifier::activated, &runner, [&runner, &interrupts] {
    interrupts.setEnabled(false);
    runner.interrupt();
  });
  return runner.run();
}
