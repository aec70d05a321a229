// Collects the lines written to the library's debug channel while it lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace zorvane::test {

class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  std::vector<std::string> Lines() const;
  bool Contains(const std::string& text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace zorvane::test
