#include <windows.h>

#include <atomic>
#include <new>

#include "util/thread_text.h"

namespace zorvane {
namespace {

void WINAPI DeleteText(void* text) {
  delete static_cast<std::string*>(text);
}

// Allocated when the module is loaded (static initialisation runs on the loading thread).
std::atomic<DWORD> gIndex{FlsAlloc(&DeleteText)};

}  // namespace

std::string* ThisThreadText() {
  const DWORD index = gIndex;
  if (index == FLS_OUT_OF_INDEXES) return nullptr;
  // The slot functions may change the thread's last system error; a caller may still read it.
  const DWORD lastError = GetLastError();
  auto* text = static_cast<std::string*>(FlsGetValue(index));
  if (text == nullptr) {
    text = new (std::nothrow) std::string;
    if (text != nullptr && !FlsSetValue(index, text)) {
      delete text;
      text = nullptr;
    }
  }
  SetLastError(lastError);
  return text;
}

void ReleaseThreadTexts() {
  const DWORD index = gIndex.exchange(FLS_OUT_OF_INDEXES);
  if (index != FLS_OUT_OF_INDEXES) FlsFree(index);
}

}  // namespace zorvane
