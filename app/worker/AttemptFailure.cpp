#include "AttemptFailure.h"

#include <zorvane/zorvane.h>

namespace {

const QString kRefusedMark = QStringLiteral("nothing listens at ");

}  // namespace

AttemptFailure ClassifyAttemptFailure(int libraryCode) {
  switch (libraryCode) {
    case RB_ERROR_BAD_REPLY:
      return AttemptFailure::DamagedReply;
    case RB_ERROR_CONNECTION_REFUSED:
      return AttemptFailure::Refused;
    case RB_ERROR_PORT_CLOSED:
    case RB_ERROR_CONNECTION_LOST:
    case RB_ERROR_CANCELLED:
    case RB_ERROR_BAD_ARGUMENT:  // the handle's work was disabled: the job is being stopped
      return AttemptFailure::Stopped;
    default:
      return AttemptFailure::NoAnswer;
  }
}

QString RefusingAddress(const QString& libraryReason) {
  const int at = libraryReason.indexOf(kRefusedMark);
  if (at < 0) return QString();
  return libraryReason.mid(at + kRefusedMark.size()).section(QLatin1Char(' '), 0, 0);
}

QString AttemptFailureText(AttemptFailure failure, const QString& libraryReason) {
  switch (failure) {
    case AttemptFailure::DamagedReply:
      return QStringLiteral("damaged reply");
    case AttemptFailure::Refused:
      return kRefusedMark + RefusingAddress(libraryReason);
    case AttemptFailure::Stopped:
      return QStringLiteral("stopped");
    case AttemptFailure::NoAnswer:
      break;
  }
  return QStringLiteral("no answer");
}
