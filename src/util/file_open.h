// Opening a file named by the library's narrow form of a path (UTF-8), on every platform: on
// Windows the name goes to the system as UTF-16, so that any path opens, whatever the system
// code page is.
#pragma once

#include <cstdio>

namespace zorvane {

// As std::fopen; null with errno set on failure (EINVAL for a path that is not UTF-8).
std::FILE* OpenFile(const char* path, const char* mode);

// As OpenFile(path, "rb"), for a regular file only: a FIFO, a device or a folder is refused
// without waiting on it or reading from it (null, errno EINVAL and *notRegular true); other
// failures leave *notRegular false.
std::FILE* OpenRegularFileForReading(const char* path, bool* notRegular);

}  // namespace zorvane
