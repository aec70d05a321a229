#include "printer/image/ImageFile.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include <cerrno>

#include "util/file_open.h"
#include "util/last_error.h"
#include "util/os_error.h"

namespace zorvane::image {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<uint8_t>> ReadImageFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  bool notRegular = false;
  File file(OpenRegularFileForReading(path, &notRegular));
  if (!file) {
    if (notRegular) {
      last_error::Set(ErrorCode::kBadData,
                      std::string("image file ") + path +
                          " is not a regular file (a FIFO, a device or a folder): not read");
    } else {
      ReportOsError("open image file", path, errno);
    }
    return std::nullopt;
  }
  // The size is known before a byte is read: an empty file and one beyond what the in-memory
  // decoders take (INT_MAX bytes) are refused at once, however large a sparse file claims to be.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    ReportOsError("seek image file", path, errno);
    return std::nullopt;
  }
  const long size = std::ftell(file.get());
  if (size < 0) {  // beyond what a long holds (32 bits on Windows)
    ReportOsError("size image file", path, errno);
    return std::nullopt;
  }
  if (size == 0) {
    last_error::Set(ErrorCode::kBadData, std::string("image file ") + path + " is empty");
    return std::nullopt;
  }
  if (size > INT_MAX) {
    last_error::Set(ErrorCode::kBadData, std::string("image file ") + path + " is " +
                                             std::to_string(size) + " bytes, more than the " +
                                             std::to_string(INT_MAX) + " an image may have");
    return std::nullopt;
  }
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    ReportOsError("seek image file", path, errno);
    return std::nullopt;
  }
  std::vector<uint8_t> content(static_cast<size_t>(size));
  if (std::fread(content.data(), 1, content.size(), file.get()) != content.size()) {
    last_error::Set(ErrorCode::kBadData, std::string("image file ") + path +
                                             ": fewer bytes than its size could be read");
    return std::nullopt;
  }
  return content;
}

}  // namespace zorvane::image
