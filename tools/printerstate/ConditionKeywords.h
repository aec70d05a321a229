// The one table that names the printer conditions: the zorvane tool's words and JSON members,
// and the IPP printer-state-reason that the CUPS backend and the printer application report.
#pragma once

#include <vector>

#include "PrinterConditions.h"

namespace zorvane::printerstate {

// IPP printer-state-reasons, in the order of their keywords.
enum class IppReason {
  kNone,  // reported as no reason
  kConnectingToDevice,
  kCoverOpenError,
  kMediaEmptyError,
  kMediaJamError,
  kMediaLowReport,
  kOfflineReport,
  kOtherError,
};

// "media-empty-error", ...; "none" for kNone.
const char* IppKeyword(IppReason reason);
// A reason ending in -error stops printing; -report does not.
bool StopsPrinting(IppReason reason);

struct ConditionKeyword {
  Condition condition;
  const char* word;        // the zorvane tool's word ("cover open"); null: not said
  const char* jsonMember;  // the zorvane tool's JSON member ("cover_open"); null: none
  IppReason reason;
};

// Every condition once, in the order the tool says and lists them (off-line last: the tool
// says it first, as the state as a whole). Two conditions may share a
// word, a member or a reason ("paper out": printing stopped at the end, or the sensor).
const std::vector<ConditionKeyword>& ConditionKeywords();

}  // namespace zorvane::printerstate
