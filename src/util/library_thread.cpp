#include "util/library_thread.h"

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
    // Destroyed by the thread it holds (a handle released by its own automatic close): it
    // cannot wait for itself, and ends right after.
    Abandon();
    return;
  }
  Join();
}

}  // namespace zorvane
