// A per-thread pointer that needs nothing when a thread ends, kept in the platform's own
// thread-local slots (a pthread key, a Windows TLS index). The compiler's thread_local is not
// used for the library's per-thread state: with MinGW-w64 it is emulated on winpthreads keys,
// whose first use on a thread creates a thread record under a process-wide lock and whose
// clean-up runs from this module when the thread ends, even after the module was unloaded.
#pragma once

#include <cstdint>

namespace zorvane {

class ThreadSlot {
 public:
  ThreadSlot();
  // The slot is never given back: threads of the program may still read it while the module's
  // static objects are destroyed at exit.
  ~ThreadSlot() = default;
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // Null on a thread that never set it (and when no slot could be had).
  void* Get() const;
  // False when no slot could be had; the value is then not kept.
  bool Set(void* value) const;

 private:
  uintptr_t key_ = 0;
  bool valid_ = false;
};

}  // namespace zorvane
