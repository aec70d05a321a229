// Printer status as the programs outside the library put it into words: the CUPS backend and
// the printer application (IPP printer-state-reasons from the real-time status and from the
// status reports' error status) and the zorvane tool (state words, exit status and hint). Any
// value the printer answers must decode without a fault into reasons that are IPP keywords,
// and the tool's exit status must agree with its words.
//
// Input: 4 bytes of real-time status, then 8 bytes of error status (missing bytes are 0).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cups/PrinterState.h"
#include "zorvane/PrinterState.h"

namespace {

bool IsKeyword(const std::string& word) {
  if (word.empty()) return false;
  for (const char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

void CheckReasons(const zorvane::cups::PrinterState& state) {
  for (const std::string& reason : state.reasons)
    if (!IsKeyword(reason) || reason == "none") std::abort();
  (void)state.Message();
  if (!state.known && !state.reasons.empty()) std::abort();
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

  CheckReasons(zorvane::cups::StateFromRealTime(realTime));
  CheckReasons(zorvane::cups::StateFromErrorStatus(errorStatus));

  zvtool::PrinterState state;
  if (zvtool::DecodeRealTimeStatus(realTime, state)) {
    const std::string words = zvtool::StateWords(state);
    const int exitStatus = zvtool::StateExitStatus(state);
    if (words.empty()) std::abort();
    if (exitStatus != 0 && (exitStatus < 4 || exitStatus > 8)) std::abort();
    if (exitStatus != 0 && zvtool::StateHint(state).empty()) std::abort();
    (void)zvtool::StateJsonMembers(state);
  }
  return 0;
}
