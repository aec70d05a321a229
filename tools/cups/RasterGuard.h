// Checks a CUPS raster stream while it is read, before libcups takes it: libcups allocates a
// page's row buffers from the sizes in its header as soon as it has read the header, before
// the filter sees it, so a few bytes of hostile header would make it allocate gigabytes. The
// guard follows the stream's layout (sync word, page headers, rows plain or compressed, as
// libcups reads them), checks each page header as its last byte passes, with the filter's own
// rules (RowFormatOf) and optional tighter limits, and stops the stream just before that byte
// when the header is refused: libcups then never sees the header whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "PageHeader.h"

namespace zorvane::cups {

class RasterGuard {
 public:
  // Pages at most `mostDots` wide and `mostRows` long (the filter's limits by default).
  explicit RasterGuard(unsigned mostDots = kMostPageDots, unsigned mostRows = kMostPageRows);

  // How many of the `length` bytes that come next may go on to libcups: all of them, or
  // fewer when a refused page header (or a stream that is not CUPS raster) ends among them;
  // then Failed() is true and the stream must end there.
  size_t Pass(const uint8_t* data, size_t length);

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // The page headers taken so far.
  unsigned Pages() const { return pages_; }

 private:
  enum class Part { kSync, kHeader, kPlainRows, kLineRepeat, kCode, kRun };

  bool SyncDone();
  bool HeaderDone();
  void EndLine();

  unsigned mostDots_;
  unsigned mostRows_;
  Part part_ = Part::kSync;
  std::string error_;
  unsigned pages_ = 0;
  uint8_t bytes_[sizeof(cups_page_header2_t)] = {};
  size_t have_ = 0;        // bytes of the sync word or header so far
  size_t headerSize_ = 0;  // 420 for version 1 streams, else the whole header
  bool swapped_ = false;
  bool compressed_ = false;
  uint64_t lineBytes_ = 0;  // bytes a row holds
  unsigned pixelBytes_ = 1;
  uint64_t linesLeft_ = 0;      // rows of the page still to come
  uint64_t plainLeft_ = 0;      // bytes of plain rows still to come
  unsigned repeat_ = 0;         // times the compressed row being read is printed
  uint64_t lineBytesLeft_ = 0;  // bytes of that row not yet described
  uint64_t runLeft_ = 0;        // bytes of the current run's data still to come
};

}  // namespace zorvane::cups
