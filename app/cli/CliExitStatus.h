// Exit statuses of duskforge-cli.
#pragma once

enum : int {
  kExitSuccess = 0,
  kExitJobFailed = 1,
  kExitUsage = 2,
  kExitPortNotOpened = 3,
  // update --strict: the image was sent, the printer did not confirm the end of the download.
  kExitEndNotConfirmed = 4,
  // --verify: the data read back differs from the file or could not be read back.
  kExitVerifyFailed = 5,
  // 128 + the signal's number, as a shell reports a program a signal ended.
  kExitSigint = 130,
  kExitSigterm = 143,
};
