#include "support/ScopedEnv.h"

#include <cstdlib>

namespace zorvane::test {
namespace {

#if defined(_WIN32)
// The C runtime's environment; an empty value removes the variable.
void setenv(const char* name, const char* value, int /*overwrite*/) {
  _putenv_s(name, value);
}
void unsetenv(const char* name) {
  _putenv_s(name, "");
}
#endif

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    setenv(name_, saved_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

}  // namespace zorvane::test
