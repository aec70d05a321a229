#include "util/os_error.h"

#include <cerrno>
#include <cstring>

#include "util/debug_log.h"
#include "util/last_error.h"

namespace zorvane {

std::string ErrnoName(int error) {
#if defined(__GLIBC__)
  // A GNU extension that returns null for an unknown number, which then falls through to the
  // numeric form below.
  const char* name = ::strerrorname_np(error);
  if (name != nullptr) return name;
#endif
  return "errno " + std::to_string(error);
}

void ReportOsError(const char* call, const std::string& target, int error) {
  std::string text = call;
  if (!target.empty()) text += " " + target;
  text += ": " + ErrnoName(error) + " " + std::strerror(error);
  debug::Printf("%s\n", text.c_str());
  last_error::Set(ErrorCodeOfErrno(error), std::move(text), error);
}

void ReportFailure(ErrorCode code, const char* origin, const std::string& text) {
  debug::Printf("%s: %s\n", origin, text.c_str());
  last_error::Set(code, text);
}

bool IsPermanentOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ENOTTY:
    case EISDIR:
      return true;
    default:
      return false;
  }
}

}  // namespace zorvane
