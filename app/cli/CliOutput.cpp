/*
 * Writes time-stamped message lines and treats the progress lines of a transfer specially.
 * progress() only records numbers and marks the next message() as a progress line; message() then
 * redraws it on a terminal, or prints it off a terminal when it is due. So progress() has to come
 * directly before its message. lineOpen_ remembers a redrawn line without its newline, which
 * finish() supplies before other text is written.
 */
#include "CliOutput.h"

#include <QTime>

#include <algorithm>
#include <cmath>

#include "PrintableText.h"

namespace {

constexpr int kBarWidth = 24;

QString Rate(double bytesPerSecond) {
  if (bytesPerSecond < 0) return QStringLiteral("-- B/s");
  if (bytesPerSecond < 1024) return QStringLiteral("%1 B/s").arg(std::lround(bytesPerSecond));
  if (bytesPerSecond < 1024 * 1024) {
    return QStringLiteral("%1 KiB/s").arg(bytesPerSecond / 1024, 0, 'f', 1);
  }
  return QStringLiteral("%1 MiB/s").arg(bytesPerSecond / (1024 * 1024), 0, 'f', 1);
}

QString TimeLeft(quint64 left, double bytesPerSecond) {
  if (bytesPerSecond <= 0) return QStringLiteral("--:--");
  // Rounded up, so the display does not reach 00:00 while bytes remain. Minutes are not carried
  // into hours: 3725 seconds show as 62:05.
  const auto seconds = static_cast<qint64>(std::ceil(static_cast<double>(left) / bytesPerSecond));
  return QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
}

}  // namespace

QString ProgressSuffix(quint64 done, quint64 total, double bytesPerSecond) {
  // Half of a transfer fills 12 of the 24 cells. done is capped at total, since a larger value
  // would make the count of dots negative; an empty transfer shows a full bar.
  const int filled = total == 0 ? kBarWidth
                                : static_cast<int>(static_cast<double>(std::min(done, total)) *
                                                   kBarWidth / static_cast<double>(total));
  return QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
         QString(kBarWidth - filled, QLatin1Char('.')) + QStringLiteral("] ") +
         Rate(bytesPerSecond) + QStringLiteral(", ") +
         TimeLeft(total > done ? total - done : 0, bytesPerSecond) + QStringLiteral(" left");
}

CliOutput::CliOutput(std::FILE* out, bool terminal, bool quiet)
    : out_(out), terminal_(terminal), quiet_(quiet) {}

void CliOutput::progress(quint64 done, quint64 total, const QString& hint) {
  // A new transfer starts at 0, or shows itself by another size or a step back.
  if (!measuring_ || done == 0 || total != measuredTotal_ || done < done_) {
    measuring_ = true;
    measuredFrom_ = done;
    measuredTotal_ = total;
    clock_.start();
    newTransfer_ = true;
  }
  done_ = done;
  total_ = total;
  progressPending_ = true;
  pendingHint_ = hint;
}

void CliOutput::message(const QString& text) {
  const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                       QLatin1Char(' ') + PrintableText(text);
  const bool isProgress = progressPending_;
  progressPending_ = false;
  // An ordinary message clears the hint, after which transferDone() adds no line of its own.
  progressHint_ = isProgress ? pendingHint_ : QString();
  if (isProgress && terminal_) {
    drawProgress(line);
    return;
  }
  if (isProgress) {
    // With 350 of 1000 bytes done this is 3, and a line is due once it exceeds the tenth last
    // printed. The first line of a transfer, its end, and a pause of a second are due regardless.
    const quint64 tenth = total_ == 0 ? 10 : std::min(done_, total_) * 10 / total_;
    const bool due = newTransfer_ || done_ >= total_ || tenth > lastTenth_ ||
                     !lastProgressLine_.isValid() || lastProgressLine_.elapsed() >= 1000;
    if (!due) return;
    newTransfer_ = false;
    lastTenth_ = tenth;
    lastProgressLine_.start();
  }
  finish();
  write(line + QLatin1Char('\n'));
}

void CliOutput::transferDone(quint64 total) {
  // Only a transfer whose progress lines were being shown gets its last one.
  if (progressHint_.isEmpty() || total == 0 || total != total_) return;
  done_ = total;
  const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                       QLatin1Char(' ') + PrintableText(progressHint_) + QStringLiteral("100.00%");
  progressHint_.clear();
  if (terminal_) {
    drawProgress(line);
    return;
  }
  finish();
  write(line + QLatin1Char('\n'));
}

void CliOutput::drawProgress(const QString& line) {
  const qint64 elapsed = clock_.elapsed();
  // The average since the transfer was first seen: 4096 bytes in 2000 ms make 2048 B/s. Until time
  // has passed and bytes have moved, -1 stands for an unknown rate.
  const double rate =
      elapsed > 0 && done_ > measuredFrom_
          ? static_cast<double>(done_ - measuredFrom_) * 1000.0 / static_cast<double>(elapsed)
          : -1.0;
  // Back to the line's start, the new text, and away with what is left of the old one.
  write(QLatin1Char('\r') + line + ProgressSuffix(done_, total_, rate) + QStringLiteral("\x1b[K"));
  lineOpen_ = true;
}

void CliOutput::finish() {
  if (!lineOpen_) return;
  lineOpen_ = false;
  write(QStringLiteral("\n"));
}

void CliOutput::write(const QString& text) {
  // Quiet is tested here alone, so the progress state above is kept the same either way.
  if (quiet_) return;
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
  std::fflush(out_);
}
