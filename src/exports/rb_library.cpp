// Version and logger exports.
#include "util/last_error.h"
#include "zorvane/zorvane.h"

extern "C" {

// Returns a fixed version string and the last error text; the other exports clear that error, but
// the getter must not, or it would erase what it reports.
const char* RB_Library_Version(void) {
  zorvane::last_error::Clear();
  static const char kVersion[] = "1.0.7.20210716.01";
  return kVersion;
}

void RB_Logger_SetDebugEnabled(int /*enabled*/) {
  zorvane::last_error::Clear();
}

void RB_Logger_SetLogToFile(int /*enabled*/) {
  zorvane::last_error::Clear();
}

const char* RB_Library_GetLastErrorText(void) {
  return zorvane::last_error::Text();
}

}  // extern "C"
