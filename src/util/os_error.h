// Failures at the edge of the operating system, said once and in one form: on the debug
// channel and as the calling thread's last-error text, naming the call, what it was applied
// to, errno's name and its text ("open /dev/ttyUSB0: EACCES Permission denied").
#pragma once

#include <string>

#include "util/error_code.h"

namespace zorvane {

// errno's symbolic name ("EACCES"); "E<number>" for a value without one.
std::string ErrnoName(int error);

// `call` failed on `target` (a path, an address; may be empty) with `error`; the code is the
// one errno's value belongs to.
void ReportOsError(const char* call, const std::string& target, int error);

// A failure that is not a system call's (a refused setting, a wrong answer): said on the debug
// channel as `origin: text` and recorded as `text` with `code`.
void ReportFailure(ErrorCode code, const char* origin, const std::string& text);

// True for open errors that retrying cannot mend: the path is missing, is not a device of
// the right kind, or access is denied.
bool IsPermanentOpenError(int error);

}  // namespace zorvane
