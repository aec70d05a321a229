#include "util/thread_failure.h"

namespace zorvane {

ThreadFailure* ThisThreadFailure() {
  // glibc keeps the shared object loaded until every thread that made one has destroyed it.
  thread_local ThreadFailure failure;
  return &failure;
}

void ReleaseThreadFailures() {}

}  // namespace zorvane
