// Exit statuses of the zorvane tool; the same numbers as duskforge-cli's, so that scripts
// driving both read them alike.
#pragma once

namespace zvtool {

enum : int {
  kExitSuccess = 0,
  kExitFailed = 1,  // the printer or a file did not do what was asked
  kExitUsage = 2,
  kExitPortNotOpened = 3,
  // The printer cannot print (zorvane status, and print before it sends): PrinterState.h.
  kExitPaperOut = 4,
  kExitCoverOpen = 5,
  kExitCutterError = 6,
  kExitUnrecoverableError = 7,
  kExitOffline = 8,
  // 128 + the signal's number, as a shell reports a program a signal ended.
  kExitSigint = 130,
  kExitSigterm = 143,
};

}  // namespace zvtool
