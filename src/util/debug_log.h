// The library's one diagnostic channel. By default silent unless the environment sets
// ZORVANE_DEBUG=1, then each line goes to stderr (never stdout: a caller may be writing printer
// data there). A program's handler (RB_Library_SetDebugHandler) replaces that default and
// receives every line. Tests observe the channel through a sink that receives every line too.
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

// A program's receiver of every line, instead of the default; null restores the default. Once
// this returns, the previous handler is not running (except in a call on this very thread, a
// handler replacing itself) and is not called again.
using Handler = std::function<void(const char* line)>;
void SetHandler(Handler handler);

}  // namespace zorvane::debug
