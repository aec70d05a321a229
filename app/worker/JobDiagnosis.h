// What went wrong in a failed job, from what the worker reported on the way: the first line
// says what happened ("connection lost at 6 % (4352 of 65536 bytes)"), the lines after it what
// the user can try. duskforge-cli prints all of them below the worker's messages; the window
// shows the first, so both tell the same failure.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "AttemptFailure.h"
#include "WorkRecords.h"

// Collects, while a job runs, the facts that explain a failure.
class JobTrace {
 public:
  // `updateBaudrate`: the rate a serial printer is switched to for transfers (and stays at
  // after an update); 0 when not known.
  explicit JobTrace(const KTIOPortConfiguration& port, int32_t updateBaudrate = 0);

  void progress(quint64 done, quint64 total);
  // Both sides switched to `rate`.
  void rateChanged(uint32_t rate);
  // The printer did not answer the switch to `rate`.
  void rateChangeFailed(uint32_t rate);
  // A job file could not be read: the worker's message names it.
  void fileUnreadable();
  // The user canceled the job: the worker's message says so.
  void canceled();
  // The port did not open; `cause` is the library's reason ("" when it gave none), `code` its
  // error code (RB_ERROR_*).
  void portOpenFailed(const QString& cause, int code);
  // An attempt failed; `damagedReplies` is the job's count so far.
  void attemptFailed(AttemptFailure failure, int damagedReplies);

  // The lines to show after a job that did not succeed (empty when nothing can be said).
  QStringList diagnosis() const;
  // The first line of the diagnosis, what happened; empty when nothing can be said.
  QString summary() const;
  // True when the worker's own messages did not say why the job failed (a lost transfer, an
  // unanswered request); false after a failed open, an unreadable file, a failed rate change
  // or a cancel, whose messages say it themselves.
  bool failureUntold() const;

 private:
  KTIOPortConfiguration port_;
  bool openFailed_ = false;
  QString openCause_;
  int openCode_ = 0;
  bool fileUnreadable_ = false;
  bool canceled_ = false;
  uint32_t updateRate_ = 0;
  uint32_t lineRate_ = 0;          // the serial rate in use on this side
  uint32_t rateChangeFailed_ = 0;  // the rate the printer did not switch to, 0 when none
  bool transferStarted_ = false;
  quint64 done_ = 0;
  quint64 total_ = 0;
  AttemptFailure lastFailure_ = AttemptFailure::NoAnswer;
  int damagedReplies_ = 0;
};

// The advice for a failed open, from the library's error code (RB_ERROR_*); "" if none fits.
QString OpenFailureHint(int code);
