/*
 * Loads a whole file into memory through one C stream. The stream is opened, checked to be a
 * regular file, measured by seeking to its end, rewound and read in a single call. Failures past
 * the path check are reported before nullopt is returned.
 */
#include "printer/image/ImageFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <memory>

#include <cerrno>
#include <string>

#include "util/file_open.h"
#include "util/os_error.h"

namespace zorvane::image {
namespace {

// Lets unique_ptr close the stream on each early return; it skips the deleter when the open gave
// null.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<uint8_t>> ReadImageFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  File file(OpenFile(path, "rb"));
  if (!file) {
    ReportOsError("open image file", path, errno);
    return std::nullopt;
  }
  // Only a regular file has a size to trust (a folder opens too, with a meaningless one); the
  // in-memory decoders take at most INT_MAX bytes.
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
    ReportFailure(ErrorCode::kBadData, "image file", std::string(path) + " is not a regular file");
    return std::nullopt;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    ReportOsError("seek image file", path, errno);
    return std::nullopt;
  }
  // ftell gives -1 on failure, which the size test also turns away, so the later cast sees only 1
  // to INT_MAX.
  const long size = std::ftell(file.get());
  if (size <= 0 || size > INT_MAX) {
    ReportFailure(ErrorCode::kBadData, "image file",
                  std::string(path) + (size <= 0 ? " is empty" : " is larger than 2 GiB"));
    return std::nullopt;
  }
  // Without this rewind the read would start at the end and get nothing.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    ReportOsError("seek image file", path, errno);
    return std::nullopt;
  }
  std::vector<uint8_t> content(static_cast<size_t>(size));
  // A file that shrank after being measured fails here instead of leaving a zero-filled tail.
  if (std::fread(content.data(), 1, content.size(), file.get()) != content.size()) {
    ReportFailure(ErrorCode::kBadData, "image file", std::string(path) + ": short read");
    return std::nullopt;
  }
  return content;
}

}  // namespace zorvane::image
