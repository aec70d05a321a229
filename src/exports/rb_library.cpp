// Version and logger exports.
#include "zorvane/zorvane.h"

extern "C" {

const char* RB_Library_Version(void) {
  static const char kVersion[] = "1.0.7.20210716.01";
  return kVersion;
}

void RB_Logger_SetDebugEnabled(int /*enabled*/) {}

void RB_Logger_SetLogToFile(int /*enabled*/) {}

}  // extern "C"
