// Sets an environment variable until the object goes, then puts back what was there (or
// removes it when it was not set).
#pragma once

#include <optional>
#include <string>

namespace zorvane::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace zorvane::test
