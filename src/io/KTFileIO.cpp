/*
 * Implements a write-only port on a C stdio stream. The opens differ in path conversion, mode and
 * start position and meet in one helper, which replaces any earlier stream and marks the port open
 * for writing only. Writing and closing share a mutex, so a stream cannot be closed in the middle
 * of a write.
 */
#include "io/KTFileIO.h"

#include <cerrno>
#include <string>

#include "util/file_open.h"
#include "util/os_error.h"
#include "util/text.h"

namespace zorvane {

KTFileIO::~KTFileIO() {
  // Closes the stream directly, so destroying an open port does not run the closed callback.
  CloseStream();
}

bool KTFileIO::OpenCreate(const char* path) {
  return OpenWithMode(path, "wb+", SEEK_SET);
}

bool KTFileIO::OpenAppend(const char* path) {
  return OpenWithMode(path, "ab+", SEEK_END);
}

bool KTFileIO::OpenCreateW(const char16_t* widePath) {
  std::string path;
  return WideToNarrow(widePath, path) ? OpenCreate(path.c_str()) : OpenCreate(nullptr);
}

bool KTFileIO::OpenAppendW(const char16_t* widePath) {
  std::string path;
  return WideToNarrow(widePath, path) ? OpenAppend(path.c_str()) : OpenAppend(nullptr);
}

bool KTFileIO::OpenWithMode(const char* path, const char* mode, int seekOrigin) {
  // Cleared before the path is checked, so the port counts as closed after a failed open.
  ResetStateFlags();
  if (path == nullptr || *path == '\0') return false;
  FILE* stream = OpenFile(path, mode);
  if (stream == nullptr) {
    ReportOsError("open", path, errno);
    return false;
  }
  std::fseek(stream, 0, seekOrigin);
  // CloseStream takes the mutex itself and the mutex is not recursive, so this call must stay
  // outside the locked block below.
  CloseStream();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = stream;
    path_ = path;
  }
  SetWriteOnlyOpenedFlags();
  return IsOpened();
}

void KTFileIO::DoClose() {
  CloseStream();
}

int32_t KTFileIO::WriteRaw(const uint8_t* data, int32_t length, uint32_t /*timeoutMs*/) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stream_ == nullptr || length < 0) return -1;
  if (length == 0) return 0;
  // Each write reaches the file before it counts: a full disk or a device that refuses data
  // fails the write that met it, instead of a later one or nobody.
  const size_t written = std::fwrite(data, 1, static_cast<size_t>(length), stream_);
  if (written != static_cast<size_t>(length) || std::fflush(stream_) != 0) {
    ReportOsError("write", path_, errno);
    // The error mark of a stdio stream stays set until it is cleared, so it is removed once the
    // failure is reported.
    std::clearerr(stream_);
    return -1;
  }
  return length;
}

void KTFileIO::CloseStream() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stream_ != nullptr) {
    if (std::fclose(stream_) != 0) ReportOsError("close", path_, errno);
    // The null pointer makes a second close do nothing and a later write return -1.
    stream_ = nullptr;
  }
}

}  // namespace zorvane
