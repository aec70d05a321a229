/*
 * Keeps a copy of each line handed to the debug sink, under a mutex because logging and reading
 * may happen on different threads.
 */
#include "support/DebugCapture.h"

#include "util/debug_log.h"

namespace zorvane::test {

DebugCapture::DebugCapture() {
  debug::SetSink([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  });
}

DebugCapture::~DebugCapture() {
  // The sink's lambda holds `this`, so it is replaced before the members go.
  debug::SetSink(nullptr);
}

std::vector<std::string> DebugCapture::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool DebugCapture::Contains(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace zorvane::test
