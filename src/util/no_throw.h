// Nothing the library runs may let an exception escape: not through the C interface and not out
// of a thread of its own, where it would end the process. Threads and handler calls run their
// work through here; what is caught is said on the debug channel.
#pragma once

#include <exception>

#include "util/debug_log.h"

namespace zorvane {

// Runs `work`; an exception it throws is reported as "`who`: ..." and swallowed. False then.
template <typename Work>
bool RunCatchingAll(const char* who, Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    debug::Printf("%s: stopped by an exception: %s\n", who, error.what());
  } catch (...) {
    debug::Printf("%s: stopped by an exception\n", who);
  }
  return false;
}

}  // namespace zorvane
