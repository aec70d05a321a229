/*
 * Maps printer conditions to the names they are reported under. A fixed table pairs a condition
 * with the tool's word, its JSON member and an IPP reason; that reason is what the two switches
 * take, one giving its keyword, the other whether printing stops.
 */
#include "ConditionKeywords.h"

namespace zorvane::printerstate {

const char* IppKeyword(IppReason reason) {
  // With no default label, a compiler that checks enum switches can point out a reason added
  // without a keyword. kNone and values outside the enum reach the last return, so the result is
  // never null.
  switch (reason) {
    case IppReason::kNone:
      break;
    case IppReason::kConnectingToDevice:
      return "connecting-to-device";
    case IppReason::kCoverOpenError:
      return "cover-open-error";
    case IppReason::kMediaEmptyError:
      return "media-empty-error";
    case IppReason::kMediaJamError:
      return "media-jam-error";
    case IppReason::kMediaLowReport:
      return "media-low-report";
    case IppReason::kOfflineReport:
      return "offline-report";
    case IppReason::kOtherError:
      return "other-error";
  }
  return "none";
}

bool StopsPrinting(IppReason reason) {
  // kConnectingToDevice has neither suffix and counts as not stopping.
  switch (reason) {
    case IppReason::kCoverOpenError:
    case IppReason::kMediaEmptyError:
    case IppReason::kMediaJamError:
    case IppReason::kOtherError:
      return true;
    case IppReason::kNone:
    case IppReason::kConnectingToDevice:
    case IppReason::kMediaLowReport:
    case IppReason::kOfflineReport:
      break;
  }
  return false;
}

// Rows may repeat a word: with kPaperStop and kPaperEnd both set, a plain walk meets "paper out"
// twice. Rows with null names still carry a reason, while kDrawerOpen has names but no reason.
const std::vector<ConditionKeyword>& ConditionKeywords() {
  // The tool says "online" or "offline" for the state as a whole, then these words in this
  // order; its JSON members (after "online") follow the same order.
  static const std::vector<ConditionKeyword> kTable = {
      {Condition::kCoverOpen, "cover open", "cover_open", IppReason::kCoverOpenError},
      {Condition::kPaperNearEnd, "paper near end", "paper_near_end", IppReason::kMediaLowReport},
      {Condition::kPaperStop, "paper out", "paper_out", IppReason::kMediaEmptyError},
      {Condition::kPaperEnd, "paper out", "paper_out", IppReason::kMediaEmptyError},
      {Condition::kCutterError, "cutter error", "cutter_error", IppReason::kMediaJamError},
      {Condition::kUnrecoverableError, "unrecoverable error", "unrecoverable_error",
       IppReason::kOtherError},
      {Condition::kRecoverableError, "recoverable error", "recoverable_error",
       IppReason::kOtherError},
      {Condition::kErrorStop, nullptr, nullptr, IppReason::kOtherError},
      {Condition::kReportedError, nullptr, nullptr, IppReason::kOtherError},
      {Condition::kDrawerOpen, "drawer open", "drawer_open", IppReason::kNone},
      {Condition::kOffline, nullptr, nullptr, IppReason::kOfflineReport},
  };
  return kTable;
}

}  // namespace zorvane::printerstate
