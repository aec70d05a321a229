// The last failure of a library call, per thread: a code from a small stable set, the OS error
// behind it (errno or the Windows code; 0 when the failure was not the system's) and one line
// of text. Every export clears it when it starts; the place that detects a failure records
// why, code and text together. A program reads it right after a call failed
// (RB_Library_GetLastErrorCode, RB_Library_GetLastOsError, RB_Library_GetLastErrorText).
#pragma once

#include <string>

#include "util/error_code.h"

namespace zorvane::last_error {

void Clear();
// Replaces code and text (the most specific cause is recorded last, nearest the caller's
// view). `osError` is the system's number when the system reported the failure.
void Set(ErrorCode code, std::string text, int osError = 0);
// Keeps an existing failure: a general one must not hide the cause found below it.
void SetIfEmpty(ErrorCode code, std::string text);
// Valid until the thread's next library call.
const char* Text();
ErrorCode Code();
int OsError();

}  // namespace zorvane::last_error
