#include "util/file_open.h"

#if defined(_WIN32)
#include <cerrno>
#include <string>

#include "util/wide_text.h"
#endif

namespace zorvane {

#if defined(_WIN32)
std::FILE* OpenFile(const char* path, const char* mode) {
  std::wstring widePath;
  std::wstring wideMode;
  if (path == nullptr || mode == nullptr || !WideFromUtf8(path, widePath) ||
      !WideFromUtf8(mode, wideMode)) {
    errno = EINVAL;
    return nullptr;
  }
  return ::_wfopen(widePath.c_str(), wideMode.c_str());
}
#else
std::FILE* OpenFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}
#endif

}  // namespace zorvane
