// A CUPS raster stream as the filter rastertozorvane reads it: libcups parses the stream
// (headers in any of its versions, compressed or plain rows), and the filter's page loop takes
// each page header's row format and job options (PageHeader) and feeds the rows to the
// raster-job core shared with the printer application (RasterJob: bands, blank-row feeds,
// cuts, the three raster forms). The loop below is the filter's, with the printer's bytes
// counted instead of written. Pages are limited in size so that a run stays fast; the code
// paths are the same at any size.
//
// The stream is written by libcups from the input: page headers whose every field comes from
// the input (the sizes kept within the limits), each followed by rows from the input, so
// that every run reaches the page loop with any header values. Raw bytes go through the
// filter's read path, its header guard included, in the target cups_raw_raster.
//
// The printer application hands the same core the rows PAPPL gives it: 1-bit black, 1-bit
// luminance (inverted) and 8-bit grey, the forms this loop reaches through the headers too.
#include <cups/raster.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PageHeader.h"
#include "RasterJob.h"

using namespace zorvane::cups;

namespace {

struct Stream {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

ssize_t ReadStream(void* context, unsigned char* buffer, size_t length) {
  auto* stream = static_cast<Stream*>(context);
  const size_t n = std::min(length, stream->size - stream->at);
  std::memcpy(buffer, stream->data + stream->at, n);
  stream->at += n;
  return static_cast<ssize_t>(n);
}

ssize_t WriteStream(void* context, unsigned char* buffer, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), buffer, buffer + length);
  return static_cast<ssize_t>(length);
}

constexpr unsigned kWidest = 1024;
constexpr unsigned kTallest = 96;
constexpr unsigned kMostPages = 4;

// The filter's page loop on a stream.
void RunFilter(const uint8_t* data, size_t size) {
  Stream stream{data, size};
  cups_raster_t* raster = cupsRasterOpenIO(ReadStream, &stream, CUPS_RASTER_READ);
  if (raster == nullptr) return;
  size_t written = 0;
  std::unique_ptr<RasterJob> job;
  cups_page_header2_t header;
  std::vector<uint8_t> line;
  std::string error;
  unsigned pages = 0;
  while (pages < kMostPages && cupsRasterReadHeader2(raster, &header)) {
    if (header.cupsWidth > kWidest || header.cupsHeight > kTallest ||
        header.cupsBytesPerLine > 16 * kWidest)
      break;
    RowFormat format = RowFormat::kGrey;
    bool invert = false;
    if (!RowFormatOf(header, format, invert, error)) {
      if (error.empty()) std::abort();
      break;
    }
    if (!job) {
      job = std::make_unique<RasterJob>(OptionsOf(header), [&written](const uint8_t*, size_t n) {
        written += n;
        return true;
      });
      if (!job->Begin()) break;
    }
    ++pages;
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
    if (!complete || !job->EndPage()) break;
  }
  if (job && job->Error().empty()) (void)job->End();
  if (job && job->PrintedRows() > static_cast<uint64_t>(pages) * kTallest) std::abort();
  cupsRasterClose(raster);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  // Page headers whose every field comes from the input (the sizes kept within the limits
  // above), each followed by its rows, written by libcups as a compressed stream: the filter
  // then meets any header values at full speed.
  std::vector<uint8_t> written;
  cups_raster_t* out = cupsRasterOpenIO(WriteStream, &written, CUPS_RASTER_WRITE_COMPRESSED);
  if (out == nullptr) return 0;
  size_t at = 0;
  for (unsigned page = 0; page < kMostPages && at < size; ++page) {
    cups_page_header2_t header;
    std::memset(&header, 0, sizeof header);
    const size_t take = std::min(sizeof header, size - at);
    std::memcpy(&header, data + at, take);
    at += take;
    header.cupsWidth = 1 + header.cupsWidth % kWidest;
    header.cupsHeight = header.cupsHeight % (kTallest + 1);
    header.cupsBitsPerPixel = header.cupsBitsPerPixel % 2 == 0 ? 8 : 1;
    header.cupsBitsPerColor = header.cupsBitsPerPixel;
    uint32_t space = 0;  // read as a number: the input's value need not be a valid enum one
    std::memcpy(&space, &header.cupsColorSpace, sizeof space);
    header.cupsColorSpace = static_cast<cups_cspace_t>(space % 64);
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsNumColors = header.cupsNumColors % 3;
    header.cupsBytesPerLine = (header.cupsWidth * header.cupsBitsPerPixel + 7) / 8;
    if (!cupsRasterWriteHeader2(out, &header)) break;
    std::vector<uint8_t> row(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      for (size_t i = 0; i < row.size(); ++i)
        row[i] = at < size ? data[at + (y * row.size() + i) % (size - at)] : 0;
      cupsRasterWritePixels(out, row.data(), header.cupsBytesPerLine);
    }
    at += std::min(size - at, row.size() * header.cupsHeight / 4);
  }
  cupsRasterClose(out);
  RunFilter(written.data(), written.size());
  return 0;
}
