#include <windows.h>

#include <atomic>
#include <new>

#include "util/thread_failure.h"

namespace zorvane {
namespace {

void WINAPI DeleteFailure(void* failure) {
  delete static_cast<ThreadFailure*>(failure);
}

// Allocated when the module is loaded (static initialisation runs on the loading thread).
std::atomic<DWORD> gIndex{FlsAlloc(&DeleteFailure)};

}  // namespace

ThreadFailure* ThisThreadFailure() {
  const DWORD index = gIndex;
  if (index == FLS_OUT_OF_INDEXES) return nullptr;
  // The slot functions may change the thread's last system error; a caller may still read it.
  const DWORD lastError = GetLastError();
  auto* failure = static_cast<ThreadFailure*>(FlsGetValue(index));
  if (failure == nullptr) {
    failure = new (std::nothrow) ThreadFailure;
    if (failure != nullptr && !FlsSetValue(index, failure)) {
      delete failure;
      failure = nullptr;
    }
  }
  SetLastError(lastError);
  return failure;
}

void ReleaseThreadFailures() {
  const DWORD index = gIndex.exchange(FLS_OUT_OF_INDEXES);
  if (index != FLS_OUT_OF_INDEXES) FlsFree(index);
}

}  // namespace zorvane
