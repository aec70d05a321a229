/*
 * Opens a parallel port for writing, without starting a reader.
 */
#include "io/win/KTLptIO_win.h"

namespace zorvane {

KTLptIO_win::~KTLptIO_win() {
  Shutdown();
}

bool KTLptIO_win::Open(const char* name) {
  ResetStateFlags();
  // Both flags follow the reset, so they hold for this opening.
  SetReadBlocked(true);
  SetReadCancel(true);
  if (name == nullptr || *name == '\0') return false;
  if (!PrepareWakeups()) return false;
  const HANDLE device = OpenDevice(name);
  if (device == INVALID_HANDLE_VALUE) return false;
  AttachDevice(device, name);
  SetOpened(true);
  return true;
}

}  // namespace zorvane
