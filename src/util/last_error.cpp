/*
 * Keeps one string per thread, so a failure recorded on one thread is neither seen nor overwritten
 * by calls on another.
 */
#include "util/last_error.h"

#include <utility>

namespace zorvane::last_error {
namespace {

std::string& Current() {
  thread_local std::string text;
  return text;
}

}  // namespace

void Clear() {
  Current().clear();
}

void Set(std::string text) {
  Current() = std::move(text);
}

void SetIfEmpty(std::string text) {
  if (Current().empty()) Current() = std::move(text);
}

const char* Text() {
  return Current().c_str();
}

}  // namespace zorvane::last_error
