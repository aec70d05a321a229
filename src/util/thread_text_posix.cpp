#include "util/thread_text.h"

namespace zorvane {

std::string* ThisThreadText() {
  // glibc keeps the shared object loaded until every thread that made one has destroyed it.
  thread_local std::string text;
  return &text;
}

void ReleaseThreadTexts() {}

}  // namespace zorvane
