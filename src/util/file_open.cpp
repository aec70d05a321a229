#include "util/file_open.h"

#include <sys/stat.h>

#include <cerrno>

#if defined(_WIN32)
#include <string>

#include "util/wide_text.h"
#else
#include <fcntl.h>
#include <unistd.h>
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

std::FILE* OpenRegularFileForReading(const char* path, bool* notRegular) {
  *notRegular = false;
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return nullptr;
  struct _stat64 status {};
  if (::_fstat64(::_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    *notRegular = true;
    errno = EINVAL;
    return nullptr;
  }
  return file;
}
#else
std::FILE* OpenFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

std::FILE* OpenRegularFileForReading(const char* path, bool* notRegular) {
  *notRegular = false;
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  // Non-blocking, so that a FIFO does not make the open wait for a writer; O_NOCTTY, so that a
  // terminal named here never becomes the process's.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    *notRegular = true;
    errno = EINVAL;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}
#endif

}  // namespace zorvane
