#include "handle/LibraryUnload.h"

#include "handle/KTHandleRegistry.h"
#include "util/debug_log.h"
#include "util/thread_failure.h"

namespace zorvane {

void ReportAndReleaseAtUnload() {
  // A handle's reader keeps the module loaded, so what is left here are handles without one
  // (files, memory buffers) and calls that other threads of the program are still making.
  const int open = KTHandleRegistry::Instance().Count();
  if (open > 0) {
    debug::Printf("libzorvane: unloaded with %d handle(s) still open; not closed\n", open);
  }
  ReleaseThreadFailures();
}

}  // namespace zorvane
