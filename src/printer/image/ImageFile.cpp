#include "printer/image/ImageFile.h"

#include <cstdio>
#include <memory>

#include "util/debug_log.h"

namespace zorvane::image {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<uint8_t>> ReadImageFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  File file(std::fopen(path, "rb"));
  if (!file) {
    debug::Printf("image file %s: cannot open\n", path);
    return std::nullopt;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file.get());
  if (size <= 0) {
    debug::Printf("image file %s: empty or not seekable\n", path);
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
