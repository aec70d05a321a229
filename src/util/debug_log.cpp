#include "util/debug_log.h"

#include <condition_variable>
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

// The program's handler and the calls of it in progress; a replacement waits for those.
struct HandlerState {
  std::mutex mutex;
  std::condition_variable idle;
  Handler handler;
  int running = 0;
};

HandlerState& Handlers() {
  static auto* state = new HandlerState;  // never destroyed: detached threads may log at exit
  return *state;
}

thread_local int tHandlerCalls = 0;  // calls of a handler on this thread, in progress

// Gives the line to the program's handler; false when there is none.
bool CallHandler(const char* line) {
  HandlerState& state = Handlers();
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.handler) return false;
    handler = state.handler;
    ++state.running;
  }
  ++tHandlerCalls;
  handler(line);  // no lock held: the handler may call the library, which may log
  --tHandlerCalls;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.running;
  }
  state.idle.notify_all();
  return true;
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
  if (!CallHandler(line) && EnabledByEnvironment()) std::fputs(line, stderr);
  std::lock_guard<std::mutex> lock(SinkMutex());
  if (CurrentSink()) CurrentSink()(line);
}

void SetHandler(Handler handler) {
  HandlerState& state = Handlers();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.handler = std::move(handler);
  // Calls of the previous handler end before this returns; those on this thread (a handler
  // that replaces itself) are the caller's own and cannot be waited for.
  const int own = tHandlerCalls;
  state.idle.wait(lock, [&] { return state.running <= own; });
}

void SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  CurrentSink() = std::move(sink);
}

}  // namespace zorvane::debug
