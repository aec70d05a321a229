// Why a port did not open, and the advice for it. What the commands decide (the advice, the
// message for an unanswered status-report handshake) comes from the failure's code and the
// system's error number; the library's reason is only shown.
#pragma once

#include <string>

#include <zorvane/zorvane.h>

#include "PortName.h"

namespace zvtool {

struct OpenFailure {
  std::string cause;         // the library's reason, for people ("" when it gave none)
  int code = RB_ERROR_NONE;  // RB_ERROR_*
  int osError = 0;           // errno behind it, 0 when the failure was not the system's
};

// Whether the port opened but no printer completed the status-report handshake (the only
// failure of an open that waits for the printer's answer), or the library named no failure.
bool HandshakeUnanswered(const OpenFailure& failure);

// The advice for a failed open, from the system's error number and the port's kind; "" when
// none fits.
std::string OpenFailureHint(const PortName& port, const OpenFailure& failure);

}  // namespace zvtool
