#include "util/last_error.h"

#include <utility>

namespace zorvane::last_error {
namespace {

struct Failure {
  ErrorCode code = ErrorCode::kNone;
  int osError = 0;
  std::string text;
};

Failure& Current() {
  thread_local Failure failure;
  return failure;
}

}  // namespace

void Clear() {
  Failure& failure = Current();
  failure.code = ErrorCode::kNone;
  failure.osError = 0;
  failure.text.clear();
}

void Set(ErrorCode code, std::string text, int osError) {
  Failure& failure = Current();
  // A failure always has a code: one recorded without a better one is the library's own.
  failure.code = code == ErrorCode::kNone ? ErrorCode::kInternal : code;
  failure.osError = osError;
  failure.text = std::move(text);
}

void SetIfEmpty(ErrorCode code, std::string text) {
  if (Current().text.empty() && Current().code == ErrorCode::kNone) Set(code, std::move(text));
}

const char* Text() {
  return Current().text.c_str();
}

ErrorCode Code() {
  return Current().code;
}

int OsError() {
  return Current().osError;
}

}  // namespace zorvane::last_error
