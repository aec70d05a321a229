#include "util/library_thread.h"

#include "util/debug_log.h"

namespace zorvane {

LibraryThread::LibraryThread(LibraryThread&& other) noexcept : native_(std::move(other.native_)) {}

LibraryThread& LibraryThread::operator=(LibraryThread&& other) noexcept {
  if (this != &other) {
    Join();
    native_ = std::move(other.native_);
  }
  return *this;
}

LibraryThread::~LibraryThread() {
  if (Joinable() && IsCurrent()) {
    // Destroyed by the thread it holds: it cannot wait for itself. Said, and left to end.
    debug::Printf("library thread: destroyed on its own thread; not joined\n");
    Abandon();
    return;
  }
  Join();
}

}  // namespace zorvane
