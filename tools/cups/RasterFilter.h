// The raster filter's work on one stream, apart from where the bytes come from and go: CUPS
// raster pages in (read by libcups, every header checked by a RasterGuard before libcups
// takes it), the printer's commands out through the raster-job core. rastertozorvane runs it
// on its input; the fuzz target on raw bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "RasterGuard.h"
#include "RasterJob.h"

namespace zorvane::cups {

// Reads up to `length` bytes into `buffer`: the count, 0 at the end, -1 on an error.
using ByteSource = std::function<ssize_t(uint8_t* buffer, size_t length)>;

struct FilterOutcome {
  unsigned pages = 0;
  uint64_t printedRows = 0;
  uint64_t fedRows = 0;
  std::string error;  // why the stream was refused or the job failed
};

// Filters the stream from `source` into `write`; false with outcome.error set when the stream
// is refused (broken, cut short, a page the guard or the filter's rules refuse) or the job
// fails. Progress lines for CUPS ("INFO: Printing page N", "PAGE: N 1") go to `progress`
// unless it is null.
bool FilterRaster(const ByteSource& source, const RasterJob::Writer& write, RasterGuard& guard,
                  FilterOutcome& outcome, std::FILE* progress);

}  // namespace zorvane::cups
