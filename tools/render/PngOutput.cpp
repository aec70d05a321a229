// Sheets as PNG files: one grey byte per dot, 0 for a printed dot and 255 for paper.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "ReceiptRenderer.h"
#include "StagedFile.h"

namespace zvrender {
namespace {

// Carries the descriptor and the first failure from one callback call to the next. Once error is
// set, later calls write nothing.
struct FdSink {
  int fd;
  int error = 0;
};

void WriteAll(void* context, void* data, int size) {
  auto* sink = static_cast<FdSink*>(context);
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && sink->error == 0) {
    // A write may take only part of the data, so the loop moves on by n and tries again with the
    // rest.
    const ssize_t n = write(sink->fd, bytes, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so EIO stands in for it; error has to be non-zero for the
      // caller to see the failure.
      sink->error = n < 0 ? errno : EIO;
      return;
    }
    bytes += n;
    size -= static_cast<int>(n);
  }
}

}  // namespace

bool WritePngTo(const Bitmap& sheet, int fd, std::string* error) {
  if (sheet.width <= 0 || sheet.height <= 0 ||
      sheet.dots.size() != static_cast<std::size_t>(sheet.width) * sheet.height) {
    if (error) *error = "the sheet is empty or its size does not match its dots";
    return false;
  }
  std::vector<unsigned char> grey(sheet.dots.size());
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = sheet.dots[i] ? 0 : 255;
  FdSink sink{fd};
  // The callback returns nothing, so a failed write shows only in sink.error, which is checked
  // after the encoder's own result.
  if (!stbi_write_png_to_func(WriteAll, &sink, sheet.width, sheet.height, 1, grey.data(),
                              sheet.width) ||
      sink.error != 0) {
    if (error) *error = sink.error ? std::strerror(sink.error) : "the PNG could not be made";
    return false;
  }
  return true;
}

bool WritePng(const Bitmap& sheet, const std::string& path, std::string* error) {
  std::string reason;
  const std::string problem = OutputTargetProblem(path);
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  std::unique_ptr<StagedFile> file = StagedFile::Beside(path, &reason);
  // The chain stops at the first failure, so MoveTo runs only after the whole PNG has been
  // written.
  if (!file || !WritePngTo(sheet, file->Descriptor(), &reason) || !file->MoveTo(path, &reason)) {
    if (error) *error = "cannot write " + path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace zvrender
