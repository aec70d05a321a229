// Printer status as the programs outside the library put it into words: the CUPS backend and
// the printer application (IPP printer-state-reasons from the real-time status and from the
// status reports' error status) and the zorvane tool (state words, exit status and hint), all
// from the conditions the shared decoders (tools/printerstate) make of the answer. Any value
// the printer answers must decode without a fault into reasons that are IPP keywords, the
// tool's exit status must agree with its words, and the tool and the CUPS driver must tell the
// same conditions.
//
// Input: 4 bytes of real-time status, then 8 bytes of error status (missing bytes are 0).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <vector>

#include "cups/PrinterState.h"
#include "printerstate/RealTimeStatus.h"
#include "zorvane/PrinterState.h"

namespace {

bool IsKeyword(const std::string& word) {
  if (word.empty()) return false;
  for (const char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

void CheckReasons(const zorvane::cups::PrinterState& state) {
  const std::vector<std::string> reasons = state.ReasonKeywords();
  for (const std::string& reason : reasons)
    if (!IsKeyword(reason) || reason == "none") std::abort();
  (void)state.Message();
  if (!state.known && !reasons.empty()) std::abort();
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool HasReason(const zorvane::cups::PrinterState& state, const char* reason) {
  const std::vector<std::string> reasons = state.ReasonKeywords();
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

// The tool's words and the CUPS driver's reasons for one real-time answer name the same
// conditions, and a condition that stops the tool stops CUPS.
void CheckAgreement(const std::string& words, int exitStatus, const std::string& json,
                    const zorvane::cups::PrinterState& cups) {
  const struct {
    const char* word;
    const char* member;
    const char* reason;
  } same[] = {{"cover open", "\"cover_open\":true", "cover-open-error"},
              {"paper out", "\"paper_out\":true", "media-empty-error"},
              {"cutter error", "\"cutter_error\":true", "media-jam-error"}};
  for (const auto& condition : same) {
    const bool said = Contains(words, condition.word);
    if (said != Contains(json, condition.member)) std::abort();
    if (said != HasReason(cups, condition.reason)) std::abort();
  }
  // Everything but "offline" alone stops both.
  if (exitStatus >= 4 && exitStatus <= 7 && cups.CanPrint()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t bytes[12] = {};
  for (size_t i = 0; i < size && i < sizeof bytes; ++i)
    bytes[i] = data[i];
  uint32_t realTime = 0;
  for (int i = 3; i >= 0; --i)
    realTime = realTime << 8 | bytes[i];
  uint64_t errorStatus = 0;
  for (int i = 11; i >= 4; --i)
    errorStatus = errorStatus << 8 | bytes[i];

  const zorvane::cups::PrinterState cups = zorvane::cups::StateFromRealTime(realTime);
  CheckReasons(cups);
  CheckReasons(zorvane::cups::StateFromErrorStatus(errorStatus));

  zvtool::PrinterState state;
  const bool decoded = zvtool::DecodeRealTimeStatus(realTime, state);
  // One decoding behind both.
  if (decoded != cups.known ||
      decoded != zorvane::printerstate::DecodeRealTimeStatus(realTime).has_value()) {
    std::abort();
  }
  if (decoded) {
    const std::string words = zvtool::StateWords(state);
    const int exitStatus = zvtool::StateExitStatus(state);
    if (words.empty()) std::abort();
    if (exitStatus != 0 && (exitStatus < 4 || exitStatus > 8)) std::abort();
    if (exitStatus != 0 && zvtool::StateHint(state).empty()) std::abort();
    const std::string json = zvtool::StateJsonMembers(state);
    if (state != cups.conditions) std::abort();
    CheckAgreement(words, exitStatus, json, cups);
  }
  return 0;
}
