// The frame of every export: no exception crosses the C interface, and calls that take a
// handle hold one reference on it for their whole duration.
#pragma once

#include <utility>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"

namespace zorvane {

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// Runs body(KTPortHandle&) with a reference held; `failure` for a null or unknown handle.
template <typename Result, typename Body>
Result WithHandle(RB_HANDLE value, Result failure, Body&& body) noexcept {
  if (value == nullptr) return failure;
  return Guarded(failure, [&]() -> Result {
    HandleRef handle(value);
    if (!handle) return failure;
    return std::forward<Body>(body)(*handle);
  });
}

}  // namespace zorvane
