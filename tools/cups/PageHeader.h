// Reads the job options and the row layout out of a CUPS raster page header. The queue's PPD
// options put their choices into the header (cupsCompression and cupsInteger0..5); a value of
// 0 stands for the driver's default, so a header made without the PPD prints sensibly too.
//
//   cupsCompression  0 default (JBIG), 1 plain, 2 run-length, 3 JBIG
//   cupsInteger0     cut: 0 default (full), 1 none, 2 full, 3 partial
//   cupsInteger1     cut after: 0 default (the job), 1 every page, 2 the job
//   cupsInteger2     drawer: 0 or 1 none, 2 before the job, 3 after it
//   cupsInteger3     lines fed before the cut: 0 default (3), else the value - 1
//   cupsInteger4     print density: 0 the printer's, else the density command's value + 1
//   cupsInteger5     hardware print speed: 0 the printer's, else the speed
#pragma once

#include <cups/raster.h>

#include <string>

#include "JobOptions.h"
#include "RasterJob.h"

namespace zorvane::cups {

JobOptions OptionsOf(const cups_page_header2_t& header);

// The layout of the header's rows, false with `error` set for a colour space or depth the
// printer cannot take, or a size the header cannot mean: bytes per line that do not match the
// width and depth, a page wider than the widest printer or longer than the PPDs' longest page.
// The memory a page takes is bounded by these checks.
bool RowFormatOf(const cups_page_header2_t& header, RowFormat& format, bool& invertBits,
                 std::string& error);

// The longest page the PPDs offer (14400 pt) in rows at 203 dpi, and the widest row.
constexpr unsigned kMostPageRows = 40600;
constexpr unsigned kMostPageDots = 4096;

}  // namespace zorvane::cups
