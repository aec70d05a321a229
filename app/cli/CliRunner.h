// Runs one job of duskforge-cli through a WorkController: builds nothing itself, starts the
// job, prints the worker's messages and turns the job's outcome into the exit status.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QSaveFile>

#include <memory>

#include "CliArguments.h"
#include "CliDiagnosis.h"
#include "CliOutput.h"
#include "WorkController.h"

// Exit statuses of duskforge-cli.
enum : int {
  kExitSuccess = 0,
  kExitJobFailed = 1,
  kExitUsage = 2,
  kExitPortNotOpened = 3,
  // 128 + the signal's number, as a shell reports a program a signal ended.
  kExitSigint = 130,
  kExitSigterm = 143,
};

class CliRunner : public QObject {
  Q_OBJECT

 public:
  CliRunner(CliJob job, CliOutput* output, QObject* parent = nullptr);
  ~CliRunner() override;

  // Runs the job to its end and returns the exit status.
  int run();

  // Ends a running job early because of `signal` (SIGINT or SIGTERM): the controller goes,
  // which closes the port, ends the job and joins the worker thread; run() then returns
  // 128 + `signal`.
  void interrupt(int signal);

 private:
  // Refuses job files that are not regular files and shows the program image's size and
  // SHA-256; false (with the reason on stderr) when the job must not start.
  bool checkFiles();
  void startJob();
  void jobFinished();
  void readFlashFinished(bool result, const QByteArray& received);

  CliJob job_;
  CliOutput* output_;
  std::unique_ptr<WorkController> controller_;
  QEventLoop loop_;
  QSaveFile outputFile_;
  bool finished_ = false;
  int interruptSignal_ = 0;  // the signal that ended the job, 0 when none
  CliTrace trace_;
  bool writeFailed_ = false;
  JobOutcome outcome_ = JobOutcome::Failed;
};
