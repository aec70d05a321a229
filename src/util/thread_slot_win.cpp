#include <windows.h>

#include "util/debug_log.h"
#include "util/thread_slot.h"

namespace zorvane {

ThreadSlot::ThreadSlot() {
  const DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) {
    debug::Printf("thread slot: TlsAlloc failed: error %lu\n", GetLastError());
    return;
  }
  key_ = index;
  valid_ = true;
}

void* ThreadSlot::Get() const {
  if (!valid_) return nullptr;
  // TlsGetValue clears the thread's last system error; a caller may still be about to read it.
  const DWORD lastError = GetLastError();
  void* value = TlsGetValue(static_cast<DWORD>(key_));
  SetLastError(lastError);
  return value;
}

bool ThreadSlot::Set(void* value) const {
  return valid_ && TlsSetValue(static_cast<DWORD>(key_), value) != 0;
}

}  // namespace zorvane
