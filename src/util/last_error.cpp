#include "util/last_error.h"

#include <utility>

#include "util/thread_failure.h"

namespace zorvane::last_error {

void Clear() {
  if (ThreadFailure* failure = ThisThreadFailure()) {
    failure->code = static_cast<int>(ErrorCode::kNone);
    failure->osError = 0;
    failure->text.clear();
  }
}

void Set(ErrorCode code, std::string text, int osError) {
  ThreadFailure* failure = ThisThreadFailure();
  if (failure == nullptr) return;
  // A failure always has a code: one recorded without a better one is the library's own.
  failure->code = static_cast<int>(code == ErrorCode::kNone ? ErrorCode::kInternal : code);
  failure->osError = osError;
  failure->text = std::move(text);
}

void SetIfEmpty(ErrorCode code, std::string text) {
  const ThreadFailure* failure = ThisThreadFailure();
  if (failure != nullptr && failure->text.empty() &&
      failure->code == static_cast<int>(ErrorCode::kNone)) {
    Set(code, std::move(text));
  }
}

const char* Text() {
  const ThreadFailure* failure = ThisThreadFailure();
  return failure != nullptr ? failure->text.c_str() : "";
}

ErrorCode Code() {
  const ThreadFailure* failure = ThisThreadFailure();
  return failure != nullptr ? static_cast<ErrorCode>(failure->code) : ErrorCode::kNone;
}

int OsError() {
  const ThreadFailure* failure = ThisThreadFailure();
  return failure != nullptr ? failure->osError : 0;
}

}  // namespace zorvane::last_error
