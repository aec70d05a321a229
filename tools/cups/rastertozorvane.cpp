// rastertozorvane: the CUPS filter of the zorvane receipt printers. Reads CUPS raster pages
// (a file given as the sixth argument, or standard input) and writes the printer's commands
// on standard output: raster images in the queue's form, feeds, cuts and the drawer.
//   rastertozorvane job user title copies options [file]
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PageHeader.h"
#include "RasterJob.h"

namespace {

using namespace zorvane::cups;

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

// The raster stream as libcups reads it, counting the bytes: libcups does not tell a stream
// that ends cleanly after a page from one cut inside the next page's header, but the count
// does (bytes taken after the last complete page that made no header).
struct CountedInput {
  int fd;
  uint64_t taken = 0;
};

ssize_t ReadCounted(void* context, unsigned char* buffer, size_t length) {
  auto* input = static_cast<CountedInput*>(context);
  for (;;) {
    const ssize_t n = read(input->fd, buffer, length);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) input->taken += static_cast<uint64_t>(n);
    return n;
  }
}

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
  CountedInput input{fd};
  cups_raster_t* raster = cupsRasterOpenIO(ReadCounted, &input, CUPS_RASTER_READ);
  if (raster == nullptr) return Fail("cannot read the raster stream");

  std::unique_ptr<RasterJob> job;
  cups_page_header2_t header;
  int pages = 0;
  uint64_t pageEnd = 0;  // bytes taken when the last page was complete
  std::vector<uint8_t> line;
  std::string error;
  while (cupsRasterReadHeader2(raster, &header)) {
    RowFormat format = RowFormat::kGrey;
    bool invert = false;
    if (!RowFormatOf(header, format, invert, error)) break;
    if (!job) {
      job = std::make_unique<RasterJob>(OptionsOf(header), WriteAll);
      if (!job->Begin()) break;
    }
    ++pages;
    std::fprintf(stderr, "INFO: Printing page %d\n", pages);
    if (!job->BeginPage(static_cast<int>(header.cupsWidth), format)) break;
    line.assign(std::max<size_t>(header.cupsBytesPerLine, job->RowBytes()), 0);
    bool complete = true;
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) !=
          header.cupsBytesPerLine) {
        complete = false;
        break;
      }
      if (invert) {
        for (uint8_t& byte : line)
          byte = static_cast<uint8_t>(~byte);
      }
      if (!job->AddRow(line.data())) break;
    }
    if (!complete) {
      error = "the raster stream ends inside page " + std::to_string(pages);
      break;
    }
    if (!job->EndPage()) break;
    std::fprintf(stderr, "PAGE: %d 1\n", pages);
    pageEnd = input.taken;
  }
  if (error.empty() && pages > 0 && input.taken > pageEnd) {
    error = "the raster stream ends inside the header of page " + std::to_string(pages + 1);
  }
  const bool ended = error.empty() && job && job->Error().empty() && job->End();
  cupsRasterClose(raster);
  if (fd != STDIN_FILENO) close(fd);
  if (!error.empty()) return Fail(error);
  if (job && !job->Error().empty()) return Fail(job->Error());
  if (pages == 0) return Fail("the raster stream holds no page");
  if (!ended) return Fail(job->Error());
  // What went to the backend; whether it printed is the backend's to say.
  std::fprintf(stderr, "INFO: %d page(s) ready for the printer, %llu rows, %llu fed\n", pages,
               static_cast<unsigned long long>(job->PrintedRows()),
               static_cast<unsigned long long>(job->FedRows()));
  return 0;
}
