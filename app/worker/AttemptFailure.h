// Why one attempt of a request or a burst failed, from the library's error code for it. The worker
// tells a printer that is not there from a noisy line by it: a damaged reply shows that the
// printer answers, silence does not.
#pragma once

#include <QMetaType>
#include <QString>

#include "zorvane_records/KTIOPortConfiguration.h"

enum class AttemptFailure {
  NoAnswer,      // nothing that answers the request came in time
  DamagedReply,  // the reply came but failed its check
  Refused,       // the network said that nothing listens at the printer's address
  Stopped,       // the port closed or the job was canceled
};

// The failure named by the library's last error code (RB_ERROR_*) after a failed transfer call.
AttemptFailure ClassifyAttemptFailure(int libraryCode);

// The address a refusal comes from ("HOST:PORT"): the remote address and port the datagram port
// was opened to, as given, which is where the network refused them.
QString RefusingAddress(const KTIOPortConfiguration& port);

// A short text for messages: "no answer", "damaged reply", "nothing listens at HOST:PORT" with
// `refusedBy` (from RefusingAddress) as the address.
QString AttemptFailureText(AttemptFailure failure, const QString& refusedBy);

Q_DECLARE_METATYPE(AttemptFailure)
