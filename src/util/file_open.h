// Opening a file named by the library's narrow form of a path (UTF-8), on every platform: on
// Windows the name goes to the system as UTF-16, so that any path opens, whatever the system
// code page is.
#pragma once

#include <cstdio>

namespace zorvane {

// As std::fopen; null with errno set on failure (EINVAL for a path that is not UTF-8).
std::FILE* OpenFile(const char* path, const char* mode);

}  // namespace zorvane
