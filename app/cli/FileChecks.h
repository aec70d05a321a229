// The checks duskforge-cli makes on its image files before any port is opened (one file per
// platform: POSIX calls, or Windows' own).
#pragma once

#include <QString>

// False, with `why` ("a folder", "a FIFO", "a device"), when `path` exists and is no regular
// file; it is only looked at, never opened. True otherwise (a missing file the job reports).
bool IsRegularFile(const QString& path, QString* why);

// Why `path` cannot be opened for reading, as "No such file or directory (ENOENT)" (on Windows
// the system's message and its error number); "" when it can.
QString OpenProblem(const QString& path);
