/*
 * Decodes a packed real-time status answer in two steps: the four bytes are first checked for
 * their fixed bits, then single bits are collected into a set of conditions. Conditions are
 * independent, so one answer can yield several, or an empty set, which differs from no result.
 */
#include "RealTimeStatus.h"

#include <zorvane/zorvane.h>

namespace zorvane::printerstate {
namespace {

bool IsStatusByte(unsigned byte) {
  return (byte & RB_RTSTATUS_FIXED_MASK) == RB_RTSTATUS_FIXED_BITS;
}

}  // namespace

std::optional<Conditions> DecodeRealTimeStatus(uint32_t answer) {
  const unsigned printer = RB_RTSTATUS_PRINTER_BYTE(answer);
  const unsigned offline = RB_RTSTATUS_OFFLINE_CAUSE_BYTE(answer);
  const unsigned error = RB_RTSTATUS_ERROR_CAUSE_BYTE(answer);
  const unsigned paper = RB_RTSTATUS_PAPER_BYTE(answer);
  // One bad byte discards the whole answer. This must precede the bit tests: a printer byte of 0
  // would otherwise read as an open drawer, because that test looks for a clear bit.
  if (!IsStatusByte(printer) || !IsStatusByte(offline) || !IsStatusByte(error) ||
      !IsStatusByte(paper)) {
    return std::nullopt;
  }
  Conditions conditions;
  // The drawer test is inverted: pin 3 low means open.
  conditions.AddIf((printer & RB_RTSTATUS_OFFLINE) != 0, Condition::kOffline)
      .AddIf((printer & RB_RTSTATUS_DRAWER_PIN3_HIGH) == 0, Condition::kDrawerOpen)
      .AddIf((offline & RB_RTSTATUS_COVER_OPEN) != 0, Condition::kCoverOpen)
      .AddIf((offline & RB_RTSTATUS_PAPER_STOP) != 0, Condition::kPaperStop)
      .AddIf((offline & RB_RTSTATUS_ERROR_STOP) != 0, Condition::kErrorStop)
      .AddIf((error & RB_RTSTATUS_CUTTER_ERROR) != 0, Condition::kCutterError)
      .AddIf((error & RB_RTSTATUS_UNRECOVERABLE_ERROR) != 0, Condition::kUnrecoverableError)
      .AddIf((error & RB_RTSTATUS_AUTO_RECOVERABLE_ERROR) != 0, Condition::kRecoverableError)
      // Either bit of a sensor is taken as its word: a printer sets both.
      .AddIf((paper & RB_RTSTATUS_PAPER_END) != 0, Condition::kPaperEnd)
      .AddIf((paper & RB_RTSTATUS_PAPER_NEAR_END) != 0, Condition::kPaperNearEnd);
  return conditions;
}

}  // namespace zorvane::printerstate
