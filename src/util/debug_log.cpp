#include "util/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>

#include "util/wide_text.h"
#endif

namespace zorvane::debug {
namespace {

bool EnabledByEnvironment() {
  static const bool enabled = [] {
    const char* value = std::getenv("ZORVANE_DEBUG");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

std::mutex& SinkMutex() {
  static auto* mutex = new std::mutex;  // never destroyed: detached threads may log at exit
  return *mutex;
}

Sink& CurrentSink() {
  static auto* sink = new Sink;
  return *sink;
}

}  // namespace

void Printf(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);

#if defined(_WIN32)
  // The debugger output channel: a debugger or DebugView shows the lines. The line is UTF-8;
  // the wide form reaches the debugger as written, whatever the code page is.
  ::OutputDebugStringW(WideFromUtf8Lenient(line).c_str());
#endif
  if (EnabledByEnvironment()) std::fputs(line, stderr);
  std::lock_guard<std::mutex> lock(SinkMutex());
  if (CurrentSink()) CurrentSink()(line);
}

void SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  CurrentSink() = std::move(sink);
}

}  // namespace zorvane::debug
