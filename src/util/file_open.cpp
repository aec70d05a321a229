/*
 * Opens files by UTF-8 name: on Windows both strings are converted to UTF-16 first and a failed
 * conversion ends the call with EINVAL, elsewhere they go straight to fopen.
 */
#include "util/file_open.h"

#if defined(_WIN32)
#include <windows.h>

#include <cerrno>
#include <string>
#endif

namespace zorvane {

#if defined(_WIN32)
namespace {

bool ToWide(const char* text, std::wstring& wide) {
  const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (units <= 0) return false;
  // The length -1 makes the count include the terminator, so "ab" gives 3 units.
  wide.resize(static_cast<size_t>(units));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), units) ==
         units;
}

}  // namespace

std::FILE* OpenFile(const char* path, const char* mode) {
  std::wstring widePath;
  std::wstring wideMode;
  if (path == nullptr || mode == nullptr || !ToWide(path, widePath) || !ToWide(mode, wideMode)) {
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
