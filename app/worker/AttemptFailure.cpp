#include "AttemptFailure.h"

#include <zorvane/zorvane.h>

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

QString RefusingAddress(const KTIOPortConfiguration& port) {
  const QString host = QString::fromUtf8(
      port.networkAddress,
      static_cast<int>(qstrnlen(port.networkAddress, sizeof port.networkAddress)));
  return host + QLatin1Char(':') + QString::number(port.udpPort);
}

QString AttemptFailureText(AttemptFailure failure, const QString& refusedBy) {
  switch (failure) {
    case AttemptFailure::DamagedReply:
      return QStringLiteral("damaged reply");
    case AttemptFailure::Refused:
      return QStringLiteral("nothing listens at ") + refusedBy;
    case AttemptFailure::Stopped:
      return QStringLiteral("stopped");
    case AttemptFailure::NoAnswer:
      break;
  }
  return QStringLiteral("no answer");
}
