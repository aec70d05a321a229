#include "printer/image/ImageFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "util/debug_log.h"
#include "util/file_open.h"

namespace zorvane::image {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<uint8_t>> ReadImageFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  File file(OpenFile(path, "rb"));
  if (!file) {
    debug::Printf("image file %s: cannot open\n", path);
    return std::nullopt;
  }
  // Only a regular file has a size to trust (a folder opens too, with a meaningless one); the
  // in-memory decoders take at most INT_MAX bytes.
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file.get());
  if (size <= 0 || size > INT_MAX) {
    debug::Printf("image file %s: empty, too large or not seekable\n", path);
    return std::nullopt;
  }
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
  std::vector<uint8_t> content(static_cast<size_t>(size));
  if (std::fread(content.data(), 1, content.size(), file.get()) != content.size()) {
    debug::Printf("image file %s: short read\n", path);
    return std::nullopt;
  }
  return content;
}

}  // namespace zorvane::image
