/*
 * Turns raw status bits into a list of IPP reasons. Both entry points fill a PrinterState through
 * Add, which drops duplicates and keeps the order of arrival. That order counts, because Message
 * reports the first error it recognises, while CanPrint looks only at how the reasons end.
 */
#include "PrinterState.h"

#include <algorithm>

namespace zorvane::cups {
namespace {

// Every real-time status byte has bit 1 and bit 4 set and bits 0 and 7 clear.
bool IsStatusByte(uint8_t b) {
  // The mask keeps bits 0, 1, 4 and 7. 0x16, a cover-open answer, passes; 0x00 and 0xFF do not.
  return (b & 0x93) == 0x12;
}

// The off-line cause bits (DLE EOT 2).
constexpr uint8_t kCoverOpen = 0x04;
constexpr uint8_t kPaperStop = 0x20;
constexpr uint8_t kErrorStop = 0x40;
// Error status (DLE EOT 3).
constexpr uint8_t kCutterError = 0x08;
constexpr uint8_t kUnrecoverable = 0x20;
constexpr uint8_t kAutoRecoverable = 0x40;
// Paper sensors (DLE EOT 4).
constexpr uint8_t kPaperNearEnd = 0x0C;
constexpr uint8_t kPaperEnd = 0x60;

void Add(PrinterState& state, const char* reason) {
  if (std::find(state.reasons.begin(), state.reasons.end(), reason) == state.reasons.end()) {
    state.reasons.push_back(reason);
  }
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The cover is added before the paper, so when both are reported Message speaks of the cover.
void AddOfflineCause(PrinterState& state, uint8_t cause) {
  if (cause & kCoverOpen) Add(state, "cover-open-error");
  if (cause & kPaperStop) Add(state, "media-empty-error");
  if (cause & kErrorStop) Add(state, "other-error");
}

}  // namespace

// True for an empty list as well, including that of a printer that never answered.
bool PrinterState::CanPrint() const {
  for (const std::string& reason : reasons)
    if (EndsWith(reason, "-error")) return false;
  return true;
}

std::string PrinterState::Message() const {
  for (const std::string& reason : reasons) {
    if (reason == "media-empty-error") return "Out of paper";
    if (reason == "cover-open-error") return "The cover is open";
    if (reason == "media-jam-error") return "Paper jam or cutter error";
    if (reason == "other-error") return "The printer reports an error";
  }
  if (!reasons.empty() && reasons.front() == "media-low-report") return "Paper is running low";
  return "Ready";
}

// One invalid byte discards the whole answer, and so does the 0 of a missing one. In 0x12121612
// the bytes from the low end are 0x12, 0x16, 0x12 and 0x12; the second carries bit 2, so the
// result is "cover-open-error".
PrinterState StateFromRealTime(uint32_t answer) {
  PrinterState state;
  const uint8_t bytes[4] = {static_cast<uint8_t>(answer), static_cast<uint8_t>(answer >> 8),
                            static_cast<uint8_t>(answer >> 16), static_cast<uint8_t>(answer >> 24)};
  for (uint8_t b : bytes)
    if (!IsStatusByte(b)) return state;
  state.known = true;
  AddOfflineCause(state, bytes[1]);
  if (bytes[2] & kCutterError) Add(state, "media-jam-error");
  if (bytes[2] & (kUnrecoverable | kAutoRecoverable)) Add(state, "other-error");
  // Paper end needs both of its sensor bits, near end just one. The end is tested first, so 0x7E,
  // with all four set, gives only "media-empty-error".
  if ((bytes[3] & kPaperEnd) == kPaperEnd) {
    Add(state, "media-empty-error");
  } else if (bytes[3] & kPaperNearEnd) {
    Add(state, "media-low-report");
  }
  // Off-line without a cause given (the feed button held, say).
  if ((bytes[0] & 0x08) && state.CanPrint()) Add(state, "offline-report");
  return state;
}

// Zero is a real answer here: known, with no reasons. 0x24 gives the cover and the paper errors. A
// bit outside the three causes, as in 0x100, becomes "other-error" so that an unfamiliar fault
// still stops printing.
PrinterState StateFromErrorStatus(uint64_t errorStatus) {
  PrinterState state;
  state.known = true;
  const uint8_t cause = static_cast<uint8_t>(errorStatus);
  AddOfflineCause(state, cause);
  if ((cause & ~(kCoverOpen | kPaperStop | kErrorStop)) != 0 || (errorStatus >> 8) != 0) {
    Add(state, "other-error");
  }
  return state;
}

}  // namespace zorvane::cups
