#include "util/module_unload.h"

#include <atomic>

namespace zorvane::module_unload {
namespace {

// Plain atomics: read at unload, when no lock may be taken.
std::atomic<bool> gDetaching{false};
std::atomic<bool> gProcessEnding{false};

}  // namespace

void NoteDetach(bool processEnding) {
  if (processEnding) gProcessEnding = true;
  gDetaching = true;
}

bool Detaching() {
  return gDetaching;
}

bool ProcessEnding() {
  return gProcessEnding;
}

}  // namespace zorvane::module_unload
