// What duskforge-cli learns of one job from the worker's typed signals (its outcome, its
// warnings, the facts behind a failure's diagnosis) and what the tool adds (a refusal, a
// failed write of the output file, a failed read-back, a signal), and the exit status all of
// it makes. Nothing here reads the text of a message: a translated or reworded message changes
// neither the exit status nor the diagnosis.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "CliExitStatus.h"
#include "JobDiagnosis.h"
#include "WorkObject.h"
#include "WorkRecords.h"

class CliJobResult {
 public:
  // `updateBaudrate`: the rate a serial printer is switched to for transfers.
  CliJobResult(const KTIOPortConfiguration& port, int32_t updateBaudrate);

  // Listens to `worker`, delivered on `receiver`'s thread. `counts` says whether what arrives
  // belongs to the job asked for (false while --verify reads the written data back, which is a
  // job of its own).
  void follow(WorkObject* worker, QObject* receiver, const std::function<bool()>& counts);

  // The job was refused before it started (a usage or file problem).
  void refused();
  // The job's finished signal came (the job asked for, not a read-back).
  void finished();
  // The data read could not be written to the output file.
  void writeFailed();
  // --verify: the data read back differs or could not be read.
  void verifyFailed();
  // A signal ended the job.
  void interrupted(int signal);

  bool wasRefused() const { return refused_; }
  JobOutcome outcome() const { return outcome_; }
  bool wasInterrupted() const { return interruptSignal_ != 0; }
  const QStringList& warnings() const { return warnings_; }
  const JobTrace& trace() const { return trace_; }
  // Whether the job failed in a way its diagnosis explains (not refused, not interrupted).
  bool needsDiagnosis() const;

  // The exit status; `strict`: a warning fails a job that succeeded.
  int exitStatus(bool strict) const;

 private:
  JobTrace trace_;
  JobOutcome outcome_ = JobOutcome::Failed;
  QStringList warnings_;
  bool refused_ = false;
  bool finished_ = false;
  bool writeFailed_ = false;
  bool verifyFailed_ = false;
  int interruptSignal_ = 0;
};
