#include "PrinterState.h"

#include <algorithm>

#include "RealTimeStatus.h"
#include "ReportedErrorStatus.h"

namespace zorvane::cups {
namespace {

using printerstate::Condition;
using printerstate::ConditionKeyword;
using printerstate::ConditionKeywords;

// Whether a condition that holds is reported: paper near its end not once the end sensor sees
// none, "offline" only when no error says why.
bool Reported(const ConditionKeyword& keyword, const printerstate::Conditions& conditions,
              bool stopped) {
  if (!conditions.Has(keyword.condition) || keyword.reason == IppReason::kNone) return false;
  if (keyword.condition == Condition::kPaperNearEnd) return !conditions.Has(Condition::kPaperEnd);
  if (keyword.condition == Condition::kOffline) return !stopped;
  return true;
}

std::vector<IppReason> ReasonsOf(const printerstate::Conditions& conditions, bool stopped) {
  std::vector<IppReason> reasons;
  for (const ConditionKeyword& keyword : ConditionKeywords()) {
    if (!Reported(keyword, conditions, stopped)) continue;
    if (std::find(reasons.begin(), reasons.end(), keyword.reason) == reasons.end()) {
      reasons.push_back(keyword.reason);
    }
  }
  return reasons;
}

bool AnyStops(const std::vector<IppReason>& reasons) {
  return std::any_of(reasons.begin(), reasons.end(), printerstate::StopsPrinting);
}

}  // namespace

std::vector<IppReason> PrinterState::Reasons() const {
  // "offline" is left out when an error stops printing: decided without it first.
  return ReasonsOf(conditions, AnyStops(ReasonsOf(conditions, true)));
}

std::vector<std::string> PrinterState::ReasonKeywords() const {
  std::vector<std::string> keywords;
  for (IppReason reason : Reasons())
    keywords.push_back(printerstate::IppKeyword(reason));
  return keywords;
}

bool PrinterState::CanPrint() const {
  return !AnyStops(Reasons());
}

std::string PrinterState::Message() const {
  // The most serious condition speaks: the cover, printing stopped for paper or an error, then
  // what the error byte and the sensor say.
  static const struct {
    Condition condition;
    const char* message;
  } kMessages[] = {
      {Condition::kCoverOpen, "The cover is open"},
      {Condition::kPaperStop, "Out of paper"},
      {Condition::kErrorStop, "The printer reports an error"},
      {Condition::kCutterError, "Paper jam or cutter error"},
      {Condition::kUnrecoverableError, "The printer reports an error"},
      {Condition::kRecoverableError, "The printer reports an error"},
      {Condition::kReportedError, "The printer reports an error"},
      {Condition::kPaperEnd, "Out of paper"},
  };
  for (const auto& entry : kMessages)
    if (conditions.Has(entry.condition)) return entry.message;
  const std::vector<IppReason> reasons = Reasons();
  if (std::find(reasons.begin(), reasons.end(), IppReason::kMediaLowReport) != reasons.end()) {
    return "Paper is running low";
  }
  return "Ready";
}

PrinterState StateFromRealTime(uint32_t answer) {
  PrinterState state;
  if (const auto conditions = printerstate::DecodeRealTimeStatus(answer)) {
    state.known = true;
    state.conditions = *conditions;
  }
  return state;
}

PrinterState StateFromErrorStatus(uint64_t errorStatus) {
  PrinterState state;
  state.known = true;
  state.conditions = printerstate::DecodeReportedErrorStatus(errorStatus);
  return state;
}

}  // namespace zorvane::cups
