// The raster-job core shared by the CUPS filter and the printer application: raster rows in,
// printer commands out through the library. Rows are gathered into bands; a run of blank rows
// between bands becomes a paper feed, the blank head and tail of a page are dropped (a short
// document on a long page prints without paper before or after it), and each band goes
// out as one raster image in the chosen form. Grey rows are binarised by the library (error
// diffusion), so pictures come out as they do from the library's own image calls.
//
// The commands are built into a memory-buffer handle and handed to `write` as each band is
// done; a write that fails ends the job (every later call returns false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "JobOptions.h"

namespace zorvane::cups {

// How the pixels of a row are laid out.
enum class RowFormat {
  kBlackBits,  // 1 bit a dot, most significant first, 1 = black
  kGrey,       // 8 bits a dot, 0 black .. 255 white
  kBlackLevel  // 8 bits a dot, 0 white .. 255 black
};

class RasterJob {
 public:
  using Writer = std::function<bool(const uint8_t* data, size_t length)>;

  RasterJob(const JobOptions& options, Writer write);
  ~RasterJob();
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;

  // The printer's reset, density and speed, and a drawer kick asked for before.
  bool Begin();
  // A page `width` dots wide; its rows follow with AddRow, `RowBytes()` bytes each.
  bool BeginPage(int width, RowFormat format);
  size_t RowBytes() const;
  bool AddRow(const uint8_t* row);
  // Drops the blank tail, feeds and cuts when the cut comes per page.
  bool EndPage();
  // The cut per job and a drawer kick asked for after.
  bool End();
  // An encoded picture (PNG, JPEG) decoded by the library and printed `width` x `height` dots
  // as one raster image, outside any page; false with Error() set for data no decoder takes.
  bool AddPicture(const uint8_t* data, size_t size, int width, int height);

  // Why the job failed (empty while it has not).
  const std::string& Error() const { return error_; }
  // Rows printed and rows fed (for the logs and the tests).
  uint64_t PrintedRows() const { return printedRows_; }
  uint64_t FedRows() const { return fedRows_; }

 private:
  bool IsBlank(const uint8_t* row) const;
  size_t BandRowBytes() const;
  void AppendRow(const uint8_t* row);  // null: a blank row
  bool FlushBand();
  bool FeedDots(uint64_t dots);
  bool Cut();
  bool Kick();
  bool Flush();  // hands the buffered commands to the writer
  bool Fail(const std::string& why);

  JobOptions options_;
  Writer write_;
  void* handle_ = nullptr;  // RB_HANDLE of the memory buffer
  int width_ = 0;
  RowFormat inputFormat_ = RowFormat::kGrey;
  RowFormat format_ = RowFormat::kGrey;  // of the band: black bits or grey
  std::vector<uint8_t> band_;            // rows not yet sent
  size_t bandRows_ = 0;
  uint64_t blankRun_ = 0;    // blank rows after the band
  bool pageHasInk_ = false;  // a row with ink came on this page
  bool failed_ = false;
  std::string error_;
  uint64_t printedRows_ = 0;
  uint64_t fedRows_ = 0;
};

}  // namespace zorvane::cups
