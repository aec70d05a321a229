#include "AttemptFailure.h"

namespace {

const QString kRefusedMark = QStringLiteral("nothing listens at ");

}  // namespace

AttemptFailure ClassifyAttemptFailure(const QString& libraryReason) {
  if (libraryReason.contains(QLatin1String("damaged reply"))) return AttemptFailure::DamagedReply;
  if (libraryReason.contains(kRefusedMark)) return AttemptFailure::Refused;
  if (libraryReason.contains(QLatin1String("the port is closed")) ||
      libraryReason.contains(QLatin1String("work is not enabled"))) {
    return AttemptFailure::Stopped;
  }
  return AttemptFailure::NoAnswer;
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
