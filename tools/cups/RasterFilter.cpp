/*
 * Drives libcups over a byte source and feeds the pages it decodes to one RasterJob. libcups pulls
 * its bytes through ReadGuarded, so each read passes the guard first; the guard and the count of
 * passed bytes are shared between that callback and the page loop. A page goes through BeginPage,
 * one AddRow per row and EndPage, with one Begin before the first page and one End after the last.
 */
#include "RasterFilter.h"

#include <cups/raster.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "PageHeader.h"

namespace zorvane::cups {
namespace {

// The stream as libcups reads it, through the guard, counting the bytes: libcups does not
// tell a stream that ends cleanly after a page from one cut inside the next page's header,
// but the count does (bytes taken after the last complete page that made no header).
struct GuardedInput {
  const ByteSource& source;
  RasterGuard& guard;
  uint64_t taken = 0;
};

ssize_t ReadGuarded(void* context, unsigned char* buffer, size_t length) {
  auto* input = static_cast<GuardedInput*>(context);
  if (input->guard.Failed()) return -1;
  const ssize_t n = input->source(buffer, length);
  if (n <= 0) return n;
  // The guard may pass fewer bytes than were read, for instance all but the last byte of a header
  // it refuses. Those are still handed on, and the next call returns -1; without that last byte
  // libcups cannot complete the header.
  const size_t passed = input->guard.Pass(buffer, static_cast<size_t>(n));
  input->taken += passed;
  if (passed == 0 && input->guard.Failed()) return -1;
  return static_cast<ssize_t>(passed);
}

// Deletes the raster stream when the filter returns.
struct RasterCloser {
  void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};

}  // namespace

bool FilterRaster(const ByteSource& source, const RasterJob::Writer& write, RasterGuard& guard,
                  FilterOutcome& outcome, std::FILE* progress) {
  outcome = FilterOutcome();
  // Declared before raster so that it outlives it: libcups keeps the pointer to it for its reads.
  GuardedInput input{source, guard};
  const std::unique_ptr<cups_raster_t, RasterCloser> raster(
      cupsRasterOpenIO(ReadGuarded, &input, CUPS_RASTER_READ));
  if (!raster) {
    outcome.error = guard.Failed() ? guard.Error() : "cannot read the raster stream";
    return false;
  }
  std::unique_ptr<RasterJob> job;
  cups_page_header2_t header;
  uint64_t pageEnd = 0;  // bytes taken when the last page was complete
  std::vector<uint8_t> line;
  std::string& error = outcome.error;
  while (cupsRasterReadHeader2(raster.get(), &header)) {
    RowFormat format = RowFormat::kGrey;
    bool invert = false;
    if (!RowFormatOf(header, format, invert, error)) break;
    // Made at the first accepted page, so a stream without one writes nothing. The options in that
    // page's header hold for the whole job; later headers change only the width, height and row
    // format.
    if (!job) {
      job = std::make_unique<RasterJob>(OptionsOf(header), write);
      if (!job->Begin()) break;
    }
    const unsigned page = ++outcome.pages;
    if (progress != nullptr) std::fprintf(progress, "INFO: Printing page %u\n", page);
    if (!job->BeginPage(static_cast<int>(header.cupsWidth), format)) break;
    // Long enough for both the line libcups fills and the row size the job states.
    line.assign(std::max<size_t>(header.cupsBytesPerLine, job->RowBytes()), 0);
    bool complete = true;
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      if (cupsRasterReadPixels(raster.get(), line.data(), header.cupsBytesPerLine) !=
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
      error = guard.Failed() ? guard.Error()
                             : "the raster stream ends inside page " + std::to_string(page);
      break;
    }
    if (!job->EndPage()) break;
    if (progress != nullptr) std::fprintf(progress, "PAGE: %u 1\n", page);
    pageEnd = input.taken;
  }
  if (error.empty() && guard.Failed()) error = guard.Error();
  if (error.empty() && outcome.pages > 0 && input.taken > pageEnd) {
    error = "the raster stream ends inside the header of page " + std::to_string(outcome.pages + 1);
  }
  // End runs only when neither the stream nor the job has failed.
  const bool ended = error.empty() && job && job->Error().empty() && job->End();
  if (job) {
    outcome.printedRows = job->PrintedRows();
    outcome.fedRows = job->FedRows();
  }
  if (!error.empty()) return false;
  if (job && !job->Error().empty()) {
    error = job->Error();
    return false;
  }
  if (outcome.pages == 0) {
    error = "the raster stream holds no page";
    return false;
  }
  // job is not null here, since a page is counted only after the job is made.
  if (!ended) {
    error = job->Error();
    return false;
  }
  return true;
}

}  // namespace zorvane::cups
