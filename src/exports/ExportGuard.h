// The frame of every export: no exception crosses the C interface, the thread's last-error
// text starts empty, and calls that take a handle hold one reference on it for their whole
// duration.
#pragma once

#include <new>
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
    last_error::Set("out of memory");
  } catch (...) {
    last_error::Set("internal error");
  }
  return failure;
}

// A call refused for its arguments before anything was done.
template <typename Result>
Result Refused(Result failure, const char* reason) noexcept {
  last_error::Set(reason);
  return failure;
}

// A failure found while doing the work: `reason`, unless the layer below already said why (a
// write that timed out, a full memory buffer, a text that cannot be converted).
template <typename Result>
Result Failed(Result failure, const char* reason) {
  last_error::SetIfEmpty(reason);
  return failure;
}

// 1 for an operation that succeeded; 0 with the reason for one that did not.
inline int Outcome(bool succeeded, const char* reason) {
  return succeeded ? 1 : Failed(0, reason);
}

// Runs body(KTPortHandle&) with a reference held; `failure` for a null or unknown handle.
template <typename Result, typename Body>
Result WithHandle(RB_HANDLE value, Result failure, Body&& body) noexcept {
  return Guarded(failure, [&]() -> Result {
    HandleRef handle(value);
    if (!handle) {
      last_error::Set(value == nullptr ? "null handle" : "unknown or closed handle");
      return failure;
    }
    return std::forward<Body>(body)(*handle);
  });
}

}  // namespace zorvane
