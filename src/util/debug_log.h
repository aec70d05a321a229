// The library's one diagnostic channel. Silent unless the environment sets ZORVANE_DEBUG=1,
// then each line goes to stderr. Never stdout: a caller may be writing printer data there.
// Tests observe the channel through a sink that receives every line, enabled or not.
#pragma once

#include <functional>
#include <string>

namespace zorvane::debug {

// printf-style; the text is written as formatted (callers supply their own line ends).
#if defined(__MINGW32__)
void Printf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

// Replaces the observer of the channel (empty function removes it). For tests.
using Sink = std::function<void(const std::string& line)>;
void SetSink(Sink sink);

}  // namespace zorvane::debug
