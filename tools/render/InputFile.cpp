/*
 * Reads a regular file into a string under a size limit and words the reason when it cannot. The
 * path is checked by name first, then the opened descriptor is checked again, since the name may
 * point to something else by then. The size reported at that point only decides refusal and how
 * much memory to reserve; the read loop enforces the limit itself by counting bytes.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zvrender {
namespace {

std::string NotRegular(const std::string& path, mode_t mode) {
  const char* kind = S_ISDIR(mode)                    ? "a folder"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISSOCK(mode)                 ? "a socket"
                                                      : "not a regular file";
  return path + " is " + kind + ", not a regular file";
}

}  // namespace

std::string ByteCount(unsigned long long bytes) {
  // The largest unit that divides evenly is used, so no figure is rounded: 2048 gives "2 KiB", but
  // 1536 stays "1536 bytes". The lower bound keeps 0 from becoming "0 MiB".
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1ull << 10) && bytes % (1ull << 10) == 0)
    return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string InputFileProblem(const std::string& path) {
  struct stat status {};
  // `stat` follows symbolic links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &status) != 0) return "cannot open " + path + ": " + std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return NotRegular(path, status.st_mode);
  return {};
}

bool ReadRegularFile(const std::string& path, std::size_t limit, Larger larger,
                     std::string& contents, std::string& error) {
  contents.clear();
  error = InputFileProblem(path);
  if (!error.empty()) return false;
  // Non-blocking, and checked again on the open file: a FIFO put in its place after the
  // check must not make the open wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  // Asks about the descriptor, not the path, so the answer holds for the file that is read below.
  bool ok = fstat(fd, &status) == 0;
  if (!ok) {
    error = "cannot open " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = NotRegular(path, status.st_mode);
    ok = false;
  } else if (static_cast<unsigned long long>(status.st_size) > limit && larger == Larger::kRefuse) {
    error = path + " is " + std::to_string(status.st_size) + " bytes, more than the " +
            ByteCount(limit) + " it may have";
    ok = false;
  }
  if (ok) {
    const std::size_t expected =
        std::min<unsigned long long>(static_cast<unsigned long long>(status.st_size), limit);
    contents.reserve(expected);
    char buffer[65536];
    // One byte past the limit tells a file that grew while it was read.
    while (contents.size() <= limit) {
      // With a limit of 10, at most 11 bytes are read; the eleventh only proves that there is
      // more.
      const std::size_t room = std::min(sizeof buffer, limit + 1 - contents.size());
      const ssize_t n = read(fd, buffer, room);
      // A signal interrupted the call before any data came, so it is simply repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
        break;
      }
      if (n == 0) break;
      contents.append(buffer, static_cast<std::size_t>(n));
    }
    if (ok && contents.size() > limit) {
      if (larger == Larger::kRefuse) {
        error = path + " grew beyond the " + ByteCount(limit) + " it may have while it was read";
        ok = false;
      } else {
        // Drops the extra probe byte, leaving exactly `limit` bytes.
        contents.resize(limit);
      }
    }
  }
  close(fd);
  // After a failed read, the part already collected is not handed to the caller.
  if (!ok) contents.clear();
  return ok;
}

}  // namespace zvrender
