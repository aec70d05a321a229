// Runs one job of duskforge-cli through a WorkController: builds nothing itself, starts the
// job, prints the worker's messages and turns the job's outcome into the exit status.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QSaveFile>

#include <memory>

#include "CliArguments.h"
#include "CliOutput.h"
#include "WorkController.h"

// Exit statuses of duskforge-cli.
enum : int {
  kExitSuccess = 0,
  kExitJobFailed = 1,
  kExitUsage = 2,
  kExitPortNotOpened = 3,
};

class CliRunner : public QObject {
  Q_OBJECT

 public:
  CliRunner(CliJob job, CliOutput* output, QObject* parent = nullptr);
  ~CliRunner() override;

  // Runs the job to its end and returns the exit status.
  int run();

  // Ends a running job early: the controller goes, which closes the port, ends the job and
  // joins the worker thread; the exit status then tells that the job did not succeed.
  void interrupt();

 private:
  void startJob();
  void jobFinished();
  void readFlashFinished(bool result, const QByteArray& received);

  CliJob job_;
  CliOutput* output_;
  std::unique_ptr<WorkController> controller_;
  QEventLoop loop_;
  QSaveFile outputFile_;
  bool finished_ = false;
  bool interrupted_ = false;
  bool writeFailed_ = false;
  JobOutcome outcome_ = JobOutcome::Failed;
};
