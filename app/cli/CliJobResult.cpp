/*
 * Gathers what one job reports and turns it into an exit status, keeping the trace its diagnosis
 * is made from. follow() connects the worker's signals; the setters just leave marks, which
 * exitStatus() weighs in a fixed precedence, so the order in which they were set does not matter.
 */
#include "CliJobResult.h"

#include "JobTraceFeed.h"

CliJobResult::CliJobResult(const KTIOPortConfiguration& port, int32_t updateBaudrate)
    : trace_(port, updateBaudrate) {}

void CliJobResult::follow(WorkObject* worker, QObject* receiver,
                          const std::function<bool()>& counts) {
  FeedJobTrace(worker, receiver,
               [this, counts]() -> JobTrace* { return counts() ? &trace_ : nullptr; });
  QObject::connect(worker, &WorkObject::onJobOutcome, receiver, [this, counts](JobOutcome outcome) {
    if (counts()) outcome_ = outcome;
  });
  QObject::connect(worker, &WorkObject::onWarning, receiver,
                   [this](const QString& text) { warnings_ << text; });
}

void CliJobResult::refused() {
  refused_ = true;
}

void CliJobResult::finished() {
  finished_ = true;
}

void CliJobResult::writeFailed() {
  writeFailed_ = true;
}

void CliJobResult::verifyFailed() {
  verifyFailed_ = true;
}

void CliJobResult::interrupted(int signal) {
  interruptSignal_ = signal;
}

bool CliJobResult::needsDiagnosis() const {
  return !refused_ && interruptSignal_ == 0 && finished_ && !writeFailed_ &&
         outcome_ != JobOutcome::Succeeded;
}

// A refusal outranks a signal, and a signal outranks what the job itself came to: signal 2 gives
// 130 even if the outcome was Succeeded. A failed verify is tested before the strict warnings and
// so hides them.
int CliJobResult::exitStatus(bool strict) const {
  if (refused_) return kExitUsage;
  if (interruptSignal_ != 0) return 128 + interruptSignal_;
  if (!finished_ || writeFailed_) return kExitJobFailed;
  switch (outcome_) {
    case JobOutcome::Succeeded:
      if (verifyFailed_) return kExitVerifyFailed;
      if (strict && !warnings_.isEmpty()) return kExitEndNotConfirmed;
      return kExitSuccess;
    case JobOutcome::PortNotOpened:
      return kExitPortNotOpened;
    case JobOutcome::Failed:
      break;
  }
  return kExitJobFailed;
}
