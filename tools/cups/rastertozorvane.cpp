// rastertozorvane: the CUPS filter of the zorvane receipt printers. Reads CUPS raster pages
// (a file given as the sixth argument, or standard input) and writes the printer's commands
// on standard output: raster images in the queue's form, feeds, cuts and the drawer.
//   rastertozorvane job user title copies options [file]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "RasterFilter.h"

namespace {

using namespace zorvane::cups;

// write() may take only part of the data, so the loop moves on by what was taken: of 10000 bytes,
// once 4096 have gone out, 5904 remain. An EINTR is retried; another error, or a zero return that
// could loop for ever, gives false.
bool WriteAll(const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Returns 1 so that main() can report and leave in one statement; CUPS reads the ERROR: prefix
// from a filter's standard error.
int Fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job user title copies options [file]\n", argv[0]);
    return 1;
  }
  int fd = STDIN_FILENO;
  if (argc == 7) {
    fd = open(argv[6], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(std::string("cannot open ") + argv[6] + ": " + std::strerror(errno));
  }
  const ByteSource source = [fd](uint8_t* buffer, size_t length) {
    for (;;) {
      const ssize_t n = read(fd, buffer, length);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  };
  RasterGuard guard;
  FilterOutcome outcome;
  const bool filtered = FilterRaster(source, WriteAll, guard, outcome, stderr);
  if (fd != STDIN_FILENO) close(fd);
  if (!filtered) return Fail(outcome.error);
  // What went to the backend; whether it printed is the backend's to say.
  std::fprintf(stderr, "INFO: %u page(s) ready for the printer, %llu rows, %llu fed\n",
               outcome.pages, static_cast<unsigned long long>(outcome.printedRows),
               static_cast<unsigned long long>(outcome.fedRows));
  return 0;
}
