// How duskforge-cli shows the worker's messages: one line per message, the local time
// "HH:mm:ss.zzz", a blank and the message, with control characters escaped (messages carry
// texts from the printer). On a terminal the progress lines of a transfer are
// redrawn in place with a bar, the bytes per second and the time left.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class CliOutput {
 public:
  // `quiet`: nothing is written at all.
  CliOutput(std::FILE* out, bool terminal, bool quiet = false);

  // The worker announces that its next message is a progress line: `done` of `total` bytes,
  // the line starting with `hint` ("main.bin...") before its percentage.
  void progress(quint64 done, quint64 total, const QString& hint);
  void message(const QString& text);
  // The transfer whose progress was shown completed: its last progress line, at 100 %.
  void transferDone(quint64 total);
  // Ends a progress line that is being redrawn.
  void finish();

 private:
  void write(const QString& text);
  // A progress line on a terminal: redrawn in place with the bar, the rate and the time left.
  void drawProgress(const QString& line);

  std::FILE* out_;
  bool terminal_;
  bool quiet_;
  // Off a terminal, progress lines are thinned out: at most one a second or per 10 %.
  bool newTransfer_ = false;
  QElapsedTimer lastProgressLine_;
  quint64 lastTenth_ = 0;
  bool progressPending_ = false;
  QString pendingHint_;  // the hint of the announced progress line
  bool lineOpen_ = false;
  // The text before the percentage of the last progress message ("main.bin..."); empty when
  // no transfer is being shown.
  QString progressHint_;
  quint64 done_ = 0;
  quint64 total_ = 0;
  // The transfer whose speed is being measured.
  bool measuring_ = false;
  quint64 measuredFrom_ = 0;
  quint64 measuredTotal_ = 0;
  QElapsedTimer clock_;
};

// What follows a progress message on a terminal: " [####......] 12.5 KiB/s, 00:03 left".
// A negative speed means not known yet.
QString ProgressSuffix(quint64 done, quint64 total, double bytesPerSecond);
