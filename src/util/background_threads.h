// Short-lived detached threads (open announcements, automatic closes) are started through
// here, so that the library knows how many are still running and can wait for them to end
// before it is unloaded, and tests can wait for them deterministically.
#pragma once

#include <functional>

#include "util/library_thread.h"

namespace zorvane::background {

// Runs `task` on a new detached thread. Returns false if the thread could not be started
// (the task is then not run).
bool Start(std::function<void()> task);

// The same on `thread`, which the caller joins (a port's close thread): counted like the
// others, so that WaitIdle also waits for it.
bool StartOwned(LibraryThread& thread, std::function<void()> task);

// Blocks until no thread started through Start is running.
void WaitIdle();

}  // namespace zorvane::background
