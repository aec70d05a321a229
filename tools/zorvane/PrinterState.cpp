/*
 * Turns four packed status bytes into a set of flags, then derives from those flags the words, the
 * exit status, the advice and the JSON members that a caller shows. Decoding comes first and its
 * result has to be checked, because the other functions take the flags as they are. The advice is
 * picked by the exit status, so the two name the same condition.
 */
#include "PrinterState.h"

#include "ExitStatus.h"

namespace zvtool {
namespace {

// Every real-time status byte has bit 1 and bit 4 set and bit 0 and bit 7 clear.
bool IsStatusByte(uint8_t byte) {
  // The mask 0x93 picks bits 7, 4, 1 and 0: 0x1E gives 0x12 and passes, 0x00 gives 0 and 0xFF
  // gives 0x93, so both fail.
  return (byte & 0x93) == 0x12;
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

bool DecodeRealTimeStatus(uint32_t value, PrinterState& state) {
  const uint8_t printer = value & 0xFF;
  const uint8_t offline = value >> 8 & 0xFF;
  const uint8_t error = value >> 16 & 0xFF;
  const uint8_t paper = value >> 24 & 0xFF;
  // Reset before the check, so after a false return the flags hold their defaults, which would
  // read as online: use them only after true.
  state = PrinterState{};
  if (!IsStatusByte(printer) || !IsStatusByte(offline) || !IsStatusByte(error) ||
      !IsStatusByte(paper)) {
    return false;
  }
  state.offline = (printer & 0x08) != 0;
  // Pin 3 of the drawer connector: most drawers pull it low while open.
  state.drawerOpen = (printer & 0x04) == 0;
  state.coverOpen = (offline & 0x04) != 0;
  // Either byte can report the paper's end. A paper byte of 0x7E sets this flag and paperNearEnd
  // together; StateWords then names only the first.
  state.paperOut = (offline & 0x20) != 0 || (paper & 0x60) != 0;
  state.paperNearEnd = (paper & 0x0C) != 0;
  state.cutterError = (error & 0x08) != 0;
  state.unrecoverableError = (error & 0x20) != 0;
  state.recoverableError = (error & 0x40) != 0;
  return true;
}

std::string StateWords(const PrinterState& state) {
  std::string words = state.offline ? "offline" : "online";
  const struct {
    bool on;
    const char* word;
  } conditions[] = {
      {state.coverOpen, "cover open"},
      {state.paperOut, "paper out"},
      {state.paperNearEnd && !state.paperOut, "paper near end"},
      {state.cutterError, "cutter error"},
      {state.unrecoverableError, "unrecoverable error"},
      {state.recoverableError, "recoverable error"},
      {state.drawerOpen, "drawer open"},
  };
  for (const auto& condition : conditions) {
    if (condition.on) words += std::string(", ") + condition.word;
  }
  return words;
}

int StateExitStatus(const PrinterState& state) {
  // The general offline test comes last so that it does not hide the cause: offline with the cover
  // open and no paper gives the cover's status.
  if (state.unrecoverableError) return kExitUnrecoverableError;
  if (state.cutterError) return kExitCutterError;
  if (state.coverOpen) return kExitCoverOpen;
  if (state.paperOut) return kExitPaperOut;
  if (state.offline || state.recoverableError) return kExitOffline;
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
  // The flags go out unfiltered: unlike in StateWords, paper_near_end stays true beside paper_out.
  return std::string("\"online\":") + Bool(!state.offline) +
         ",\"cover_open\":" + Bool(state.coverOpen) +
         ",\"paper_near_end\":" + Bool(state.paperNearEnd) +
         ",\"paper_out\":" + Bool(state.paperOut) + ",\"cutter_error\":" + Bool(state.cutterError) +
         ",\"unrecoverable_error\":" + Bool(state.unrecoverableError) +
         ",\"recoverable_error\":" + Bool(state.recoverableError) +
         ",\"drawer_open\":" + Bool(state.drawerOpen);
}

}  // namespace zvtool
