// What duskforge-cli says after a failed job, below the worker's own messages: what happened,
// from what the worker reported on the way, and what the user can try.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "WorkRecords.h"

// Collects, while a job runs, the facts that explain a failure.
class CliTrace {
 public:
  explicit CliTrace(const KTIOPortConfiguration& port);

  void message(const QString& text);
  void progress(quint64 done, quint64 total);
  // The port did not open; `cause` is the library's reason ("" when it gave none).
  void portOpenFailed(const QString& cause);

  // The lines to show after a job that did not succeed (empty when nothing can be said).
  QStringList diagnosis() const;

 private:
  KTIOPortConfiguration port_;
  bool openFailed_ = false;
  QString openCause_;
  bool fileUnreadable_ = false;
  uint32_t lineRate_ = 0;          // the serial rate in use on this side
  uint32_t rateChangeFailed_ = 0;  // the rate the printer did not switch to, 0 when none
  bool transferStarted_ = false;
  quint64 done_ = 0;
  quint64 total_ = 0;
};

// The advice for a failed open, from the error name in the library's reason; "" if none fits.
QString OpenFailureHint(const QString& cause);
