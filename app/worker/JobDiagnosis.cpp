#include "JobDiagnosis.h"

#include <zorvane/zorvane.h>

namespace {

// The advice that finds a serial printer's rate.
QString ProbeHint(const KTIOPortConfiguration& port) {
  return QStringLiteral("try: duskforge-cli probe --port serial:%1 finds the rate it listens at")
      .arg(QString::fromLocal8Bit(
          port.serialPortName,
          static_cast<int>(qstrnlen(port.serialPortName, sizeof port.serialPortName))));
}

// The name may fill the whole array without a terminator, so the search for its end is bounded by
// the array's size.
QString PortName(const KTIOPortConfiguration& port) {
  return QString::fromLocal8Bit(
      port.displayName, static_cast<int>(qstrnlen(port.displayName, sizeof port.displayName)));
}

}  // namespace

QString OpenFailureHint(int code) {
  switch (code) {
    case RB_ERROR_ACCESS_DENIED:
      return QStringLiteral(
          "add yourself to the dialout group (sudo usermod -aG dialout $USER, then log in again) "
          "or add a udev rule");
    case RB_ERROR_NOT_FOUND:
      return QStringLiteral("run duskforge-cli list-ports");
    case RB_ERROR_BUSY:
      return QStringLiteral("another program holds the port");
    default:
      return QString();
  }
}

// Rates of zero or below become 0, "not known"; a plain cast would turn -1 into 4294967295.
JobTrace::JobTrace(const KTIOPortConfiguration& port, int32_t updateBaudrate)
    : port_(port),
      updateRate_(updateBaudrate > 0 ? static_cast<uint32_t>(updateBaudrate) : 0),
      lineRate_(port.baudrate > 0 ? static_cast<uint32_t>(port.baudrate) : 0) {}

void JobTrace::rateChanged(uint32_t rate) {
  lineRate_ = rate;
}

void JobTrace::rateChangeFailed(uint32_t rate) {
  rateChangeFailed_ = rate;
}

void JobTrace::fileUnreadable() {
  fileUnreadable_ = true;
}

void JobTrace::canceled() {
  canceled_ = true;
}

void JobTrace::progress(quint64 done, quint64 total) {
  transferStarted_ = true;
  done_ = done;
  total_ = total;
}

void JobTrace::portOpenFailed(const QString& cause, int code) {
  openFailed_ = true;
  openCause_ = cause;
  openCode_ = code;
}

void JobTrace::attemptFailed(AttemptFailure failure, int damagedReplies) {
  lastFailure_ = failure;
  damagedReplies_ = damagedReplies;
}

QStringList JobTrace::diagnosis() const {
  QStringList lines;
  if (openFailed_) {
    lines << QStringLiteral("%1 did not open: %2")
                 .arg(PortName(port_),
                      openCause_.isEmpty() ? QStringLiteral("no reason given") : openCause_);
    const QString hint = OpenFailureHint(openCode_);
    if (!hint.isEmpty()) lines << QStringLiteral("try: ") + hint;
    return lines;
  }
  // The worker's message names the file, or says the user canceled.
  if (fileUnreadable_ || canceled_) return lines;
  if (rateChangeFailed_ != 0) {
    const QString rate = QString::number(rateChangeFailed_);
    lines << QStringLiteral("the printer did not answer the switch to %1 baud (asked at %2 baud)")
                 .arg(rate)
                 .arg(lineRate_);
    lines << QStringLiteral(
                 "try: the printer may still run at %1 from an earlier update: try "
                 "--start-baud %1")
                 .arg(rate);
    lines << ProbeHint(port_);
    return lines;
  }
  if (lastFailure_ == AttemptFailure::Refused) {
    lines << AttemptFailureText(AttemptFailure::Refused, RefusingAddress(port_));
    lines << QStringLiteral(
        "try: check the printer's address and port and that the printer is switched on");
    return lines;
  }
  if (lastFailure_ == AttemptFailure::DamagedReply) {
    QString where;
    if (transferStarted_ && done_ < total_) {
      where = QStringLiteral(" at %1 % (%2 of %3 bytes)")
                  .arg(total_ == 0 ? 0 : done_ * 100 / total_)
                  .arg(done_)
                  .arg(total_);
    }
    lines << QStringLiteral("the printer's replies came damaged%1 (%2 damaged replies)")
                 .arg(where)
                 .arg(damagedReplies_);
    lines << QStringLiteral("try: check the cable; a lower --update-baud may help");
    return lines;
  }
  if (transferStarted_ && done_ > 0 && done_ < total_) {
    const quint64 percent = done_ * 100 / total_;
    lines << QStringLiteral("connection lost at %1 % (%2 of %3 bytes)")
                 .arg(percent)
                 .arg(done_)
                 .arg(total_);
    lines << QStringLiteral("try: check the cable and run the job again");
    return lines;
  }
  lines << QStringLiteral("no reply from the printer");
  if (port_.portType == kPortKindSerial) {
    lines << QStringLiteral("try: check the cable and the rate (tried %1 baud)").arg(lineRate_);
    // A printer stays at the update rate after an update until it restarts.
    if (updateRate_ != 0 && lineRate_ < updateRate_) {
      lines << QStringLiteral(
                   "try: the printer may still run at %1 from an earlier update: try "
                   "--start-baud %1")
                   .arg(updateRate_);
    }
    lines << ProbeHint(port_);
  } else if (port_.portType == kPortKindUdp) {
    lines << QStringLiteral("try: check the network cable and the printer's address");
  } else {
    lines << QStringLiteral("try: check the cable");
  }
  return lines;
}

QString JobTrace::summary() const {
  const QStringList lines = diagnosis();
  return lines.isEmpty() ? QString() : lines.first();
}

// A lost transfer is deliberately absent from this test: it leaves all four facts unset, so the
// result is true and the caller knows to show summary().
bool JobTrace::failureUntold() const {
  return !openFailed_ && !fileUnreadable_ && !canceled_ && rateChangeFailed_ == 0;
}
