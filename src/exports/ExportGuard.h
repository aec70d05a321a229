// The frame of every export: no exception crosses the C interface, the thread's last failure
// (code and text) starts empty, and calls that take a handle hold one reference on it for
// their whole duration.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "util/last_error.h"

namespace zorvane {

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  last_error::Clear();
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    last_error::Set(ErrorCode::kOutOfMemory, "out of memory");
  } catch (...) {
    last_error::Set(ErrorCode::kInternal, "internal error");
  }
  return failure;
}

// A call refused for its arguments before anything was done.
template <typename Result>
Result Refused(Result failure, const char* reason,
               ErrorCode code = ErrorCode::kBadArgument) noexcept {
  last_error::Set(code, reason);
  return failure;
}

// A failure found while doing the work: `code` and `reason`, unless the layer below already
// said why (a write that timed out, a full memory buffer, a text that cannot be converted).
template <typename Result>
Result Failed(Result failure, const char* reason, ErrorCode code) {
  last_error::SetIfEmpty(code, reason);
  return failure;
}

// 1 for an operation that succeeded; 0 with the code and reason for one that did not.
inline int Outcome(bool succeeded, const char* reason, ErrorCode code) {
  return succeeded ? 1 : Failed(0, reason, code);
}

// Why `value` names no live handle: null, never valid or closed by the caller (bad handle),
// or closed by itself when its connection was lost (with the cause).
inline void RecordUnusableHandle(RB_HANDLE value) {
  if (value == nullptr) {
    last_error::Set(ErrorCode::kBadHandle, "null handle");
    return;
  }
  std::string cause;
  if (KTHandleRegistry::Instance().LostCause(value, &cause)) {
    last_error::Set(ErrorCode::kConnectionLost, "the connection was lost: " + cause);
    return;
  }
  last_error::Set(ErrorCode::kBadHandle, "unknown or closed handle");
}

// Runs body(KTPortHandle&) with a reference held; `failure` for a null or unknown handle.
template <typename Result, typename Body>
Result WithHandle(RB_HANDLE value, Result failure, Body&& body) noexcept {
  return Guarded(failure, [&]() -> Result {
    HandleRef handle(value);
    if (!handle) {
      RecordUnusableHandle(value);
      return failure;
    }
    return std::forward<Body>(body)(*handle);
  });
}

}  // namespace zorvane
