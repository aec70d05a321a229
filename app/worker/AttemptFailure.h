// Why one attempt of a request or a burst failed, from the library's error code for it. The worker
// tells a printer that is not there from a noisy line by it: a damaged reply shows that the
// printer answers, silence does not.
#pragma once

#include <QMetaType>
#include <QString>

enum class AttemptFailure {
  NoAnswer,      // nothing that answers the request came in time
  DamagedReply,  // the reply came but failed its check
  Refused,       // the network said that nothing listens at the printer's address
  Stopped,       // the port closed or the job was canceled
};

// The failure named by the library's last error code (RB_ERROR_*) after a failed transfer call.
AttemptFailure ClassifyAttemptFailure(int libraryCode);

// Where the refusal came from ("HOST:PORT") in such a text; "" when it names none.
QString RefusingAddress(const QString& libraryReason);

// A short text for messages: "no answer", "damaged reply", "nothing listens at HOST:PORT".
QString AttemptFailureText(AttemptFailure failure, const QString& libraryReason);

Q_DECLARE_METATYPE(AttemptFailure)
