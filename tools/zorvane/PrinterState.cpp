#include "PrinterState.h"

#include <utility>
#include <vector>

#include "ConditionKeywords.h"
#include "ExitStatus.h"
#include "RealTimeStatus.h"

namespace zvtool {
namespace {

using zorvane::printerstate::Condition;
using zorvane::printerstate::ConditionKeyword;
using zorvane::printerstate::ConditionKeywords;
using zorvane::printerstate::kPaperOut;

// Whether the tool says `keyword` for `state`: paper near its end is not said once it is out.
bool Said(const ConditionKeyword& keyword, const PrinterState& state) {
  if (!state.Has(keyword.condition)) return false;
  return keyword.condition != Condition::kPaperNearEnd || !state.HasAny(kPaperOut);
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

bool DecodeRealTimeStatus(uint32_t value, PrinterState& state) {
  const auto decoded = zorvane::printerstate::DecodeRealTimeStatus(value);
  state = decoded.value_or(PrinterState{});
  return decoded.has_value();
}

std::string StateWords(const PrinterState& state) {
  std::string words = state.Has(Condition::kOffline) ? "offline" : "online";
  std::string last;
  for (const ConditionKeyword& keyword : ConditionKeywords()) {
    // Conditions that share a word say it once.
    if (keyword.word == nullptr || !Said(keyword, state) || last == keyword.word) continue;
    words += std::string(", ") + keyword.word;
    last = keyword.word;
  }
  return words;
}

int StateExitStatus(const PrinterState& state) {
  if (state.Has(Condition::kUnrecoverableError)) return kExitUnrecoverableError;
  if (state.Has(Condition::kCutterError)) return kExitCutterError;
  if (state.Has(Condition::kCoverOpen)) return kExitCoverOpen;
  if (state.HasAny(kPaperOut)) return kExitPaperOut;
  if (state.Has(Condition::kOffline) || state.Has(Condition::kRecoverableError)) {
    return kExitOffline;
  }
  return kExitSuccess;
}

std::string StateHint(const PrinterState& state) {
  switch (StateExitStatus(state)) {
    case kExitUnrecoverableError:
      return "switch the printer off and on; if the error stays, it needs service";
    case kExitCutterError:
      return "open the cover, clear the cutter (paper jam), close the cover";
    case kExitCoverOpen:
      return "close the printer's cover";
    case kExitPaperOut:
      return "load a paper roll";
    case kExitOffline:
      return "check the printer (feed button, head temperature, error lamp)";
    default:
      return "";
  }
}

std::string StateJsonMembers(const PrinterState& state) {
  std::string json = std::string("\"online\":") + Bool(!state.Has(Condition::kOffline));
  // One member per name, true when any of its conditions holds.
  std::vector<std::pair<std::string, bool>> members;
  for (const ConditionKeyword& keyword : ConditionKeywords()) {
    if (keyword.jsonMember == nullptr) continue;
    const bool holds = state.Has(keyword.condition);
    if (!members.empty() && members.back().first == keyword.jsonMember) {
      members.back().second = members.back().second || holds;
    } else {
      members.emplace_back(keyword.jsonMember, holds);
    }
  }
  for (const auto& member : members)
    json += ",\"" + member.first + "\":" + Bool(member.second);
  return json;
}

}  // namespace zvtool
