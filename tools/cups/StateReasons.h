// Keeps CUPS told of the printer's state reasons: "STATE: +reason" when one appears,
// "STATE: -reason" when it goes, and the state message as an INFO line when it changes.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace zorvane::cups {

class StateReasons {
 public:
  explicit StateReasons(std::FILE* out) : out_(out) {}
  // Makes the reported set equal to `reasons`.
  void Set(const std::vector<std::string>& reasons, const std::string& message);
  void Clear() { Set({}, ""); }

 private:
  std::FILE* out_;
  std::set<std::string> current_;
  std::string message_;
};

}  // namespace zorvane::cups
