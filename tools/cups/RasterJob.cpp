/*
 * Turns rows of pixels into printer commands and hands them to the writer piece by piece. The
 * calls come in the order Begin, then BeginPage, AddRow and EndPage for each page, then End.
 * AddRow merely counts a blank row; what becomes of it is settled when the next row with ink
 * arrives or the page ends. Commands collect in the memory buffer behind handle_, and Flush
 * empties it through the writer. The first failure sets failed_, and from then on nothing more
 * reaches the writer.
 */
#include "RasterJob.h"

#include <zorvane/zorvane.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace zorvane::cups {
namespace {

// A page wider than this is not meant for a receipt printer (the widest roll is 4096 dots
// even on label printers), and it bounds the memory a band takes.
constexpr int kWidestPage = 4096;
// Rows gathered before a band goes out: bounds memory and lets the printer start early.
constexpr size_t kBandRows = 1020;
// Blank runs at least this long become a feed; shorter ones stay inside the band, where they
// cost a few bytes and save splitting the picture.
constexpr uint64_t kFeedFrom = 24;
// Room for the commands of one band in the widest form: run-length rows of raw bytes.
constexpr int32_t kBufferBytes = 4 << 20;
// Error diffusion, the library's binarisation method 2.
constexpr int32_t kDiffusion = 2;
// Pixel layouts as FlushBand names them to the library. kBlackLevel needs no code here because
// AppendRow turns such rows into grey.
constexpr int32_t kPixelsBlackBits = 1;
constexpr int32_t kPixelsGrey = 3;
// The drawer pulse: pin 2, 50 ms on, 500 ms off (units of 2 ms).
constexpr int32_t kDrawerPin = 0;
constexpr int32_t kDrawerOn = 25;
constexpr int32_t kDrawerOff = 250;

// The class keeps the handle as a void pointer, so RasterJob.h does not have to include the
// library's header.
RB_HANDLE Handle(void* handle) {
  return static_cast<RB_HANDLE>(handle);
}

}  // namespace

// A constructor cannot return false, so a buffer that does not open is recorded with Fail and
// Begin then returns false.
RasterJob::RasterJob(const JobOptions& options, Writer write)
    : options_(options), write_(std::move(write)) {
  handle_ = RB_Port_OpenMemoryBuffer(kBufferBytes);
  if (handle_ == nullptr) Fail("cannot open a memory buffer for the commands");
}

RasterJob::~RasterJob() {
  if (handle_ != nullptr) RB_Port_Close(Handle(handle_));
}

// Keeps the first reason, since later failures may only follow from it. Returns false so that
// callers can fail and return in one statement.
bool RasterJob::Fail(const std::string& why) {
  if (!failed_) error_ = why;
  failed_ = true;
  return false;
}

// The writer gets a pointer into the library's buffer, which is cleared right afterwards, so it
// must be done with the bytes when it returns. An empty buffer does not call the writer.
bool RasterJob::Flush() {
  if (failed_) return false;
  RB_HANDLE h = Handle(handle_);
  const int32_t length = RB_Port_GetMemoryBufferDataLength(h);
  if (length > 0 && !write_(RB_Port_GetMemoryBufferDataPointer(h), static_cast<size_t>(length))) {
    return Fail("the printer's data could not be written");
  }
  RB_Port_ClearMemoryBufferData(h);
  return true;
}

bool RasterJob::Begin() {
  if (failed_) return false;
  RB_HANDLE h = Handle(handle_);
  if (RB_Pos_ResetPrinter(h) != 1) return Fail("cannot build the reset");
  // Zero leaves the printer's density alone; the option counts from 1 and the command from 0, so
  // option 1 is sent as 0.
  if (options_.density > 0 && RB_Pos_SetPrintDensity(h, options_.density - 1) != 1) {
    return Fail("cannot build the density command");
  }
  if (options_.speed > 0 && RB_Settings_Hardware_SetPrintSpeed(h, options_.speed) != 1) {
    return Fail("cannot build the speed setting");
  }
  if (options_.drawer == DrawerKick::kBefore && !Kick()) return false;
  return Flush();
}

// End an open page first: rows still gathered for it are dropped here unsent. The row counters run
// on over the whole job.
bool RasterJob::BeginPage(int width, RowFormat format) {
  if (failed_) return false;
  if (width < 1 || width > kWidestPage) {
    return Fail("a page " + std::to_string(width) + " dots wide (1 to " +
                std::to_string(kWidestPage) + " print)");
  }
  width_ = width;
  format_ = format == RowFormat::kBlackBits ? RowFormat::kBlackBits : RowFormat::kGrey;
  inputFormat_ = format;
  band_.clear();
  bandRows_ = 0;
  blankRun_ = 0;
  pageHasInk_ = false;
  return true;
}

// Bits are rounded up to whole bytes: a width of 13 takes 2 bytes as black bits and 13 in the
// other formats.
size_t RasterJob::RowBytes() const {
  return inputFormat_ == RowFormat::kBlackBits ? static_cast<size_t>(width_ + 7) / 8
                                               : static_cast<size_t>(width_);
}

size_t RasterJob::BandRowBytes() const {
  return format_ == RowFormat::kBlackBits ? static_cast<size_t>(width_ + 7) / 8
                                          : static_cast<size_t>(width_);
}

bool RasterJob::IsBlank(const uint8_t* row) const {
  const size_t n = RowBytes();
  switch (inputFormat_) {
    case RowFormat::kBlackBits: {
      // Only the dots inside the width count.
      const size_t full = static_cast<size_t>(width_) / 8;
      for (size_t i = 0; i < full; ++i)
        if (row[i] != 0) return false;
      // The mask keeps the leftmost dots of the last byte. For a width of 13, rest is 5 and 0xFF00
      // >> 5 is 0x7F8, cut to 0xF8: the top five bits count and the three padding bits do not.
      const int rest = width_ % 8;
      return rest == 0 || (row[full] & static_cast<uint8_t>(0xFF00 >> rest)) == 0;
    }
    case RowFormat::kGrey:
      for (size_t i = 0; i < n; ++i)
        if (row[i] != 0xFF) return false;
      return true;
    case RowFormat::kBlackLevel:
      for (size_t i = 0; i < n; ++i)
        if (row[i] != 0) return false;
      return true;
  }
  return false;
}

// Input and band rows have the same length in each format, so the copy and the inversion both read
// exactly one input row.
void RasterJob::AppendRow(const uint8_t* row) {
  const size_t n = BandRowBytes();
  const size_t at = band_.size();
  band_.resize(at + n);
  if (row == nullptr) {  // a blank row kept inside the band
    std::memset(band_.data() + at, format_ == RowFormat::kGrey ? 0xFF : 0x00, n);
  } else if (inputFormat_ == RowFormat::kBlackLevel) {
    for (size_t i = 0; i < n; ++i)
      band_[at + i] = static_cast<uint8_t>(0xFF - row[i]);
  } else {
    std::memcpy(band_.data() + at, row, n);
  }
  ++bandRows_;
}

bool RasterJob::AddRow(const uint8_t* row) {
  if (failed_) return false;
  if (width_ == 0) return Fail("a row outside a page");
  if (IsBlank(row)) {
    ++blankRun_;
    return true;
  }
  // Blank rows are settled here, before the new row is appended, so that the paper keeps their
  // order.
  if (blankRun_ > 0 && !pageHasInk_) {
    blankRun_ = 0;  // the blank head is dropped like the tail: the paper starts with the ink
  } else if (blankRun_ > 0) {
    // With rows in the band, 23 blank rows are filled in and 24 are fed. Just after a band went
    // out it is empty, so even one blank row is fed.
    if (bandRows_ > 0 && blankRun_ < kFeedFrom) {
      for (uint64_t i = 0; i < blankRun_; ++i)
        AppendRow(nullptr);
    } else if (!FlushBand() || !FeedDots(blankRun_)) {
      return false;
    }
    blankRun_ = 0;
  }
  AppendRow(row);
  pageHasInk_ = true;
  // Filled-in blanks are not checked against the limit on their own, so a band can reach 1019 + 23
  // + 1 = 1043 rows. At 4096 grey dots that is 4272128 bytes, which still fits the int32_t size in
  // FlushBand.
  if (bandRows_ >= kBandRows) return FlushBand();
  return true;
}

// An empty band is a success and sends nothing, so callers need not check for rows first.
bool RasterJob::FlushBand() {
  if (failed_) return false;
  if (bandRows_ == 0) return true;
  const bool bits = format_ == RowFormat::kBlackBits;
  const int32_t stride = static_cast<int32_t>(BandRowBytes());
  if (RB_Pos_PrintRasterImageFromPixels(
          Handle(handle_), band_.data(), static_cast<int32_t>(band_.size()), width_,
          static_cast<int32_t>(bandRows_), stride, bits ? kPixelsBlackBits : kPixelsGrey,
          kDiffusion, static_cast<int32_t>(options_.form)) != 1) {
    return Fail(std::string("cannot build the raster image: ") + RB_Library_GetLastErrorText());
  }
  printedRows_ += bandRows_;
  band_.clear();
  bandRows_ = 0;
  return Flush();
}

// Goes straight into the command buffer without flushing the band, so rows still gathered would
// print after the picture. The size limit keeps the cast to int32_t from overflowing.
bool RasterJob::AddPicture(const uint8_t* data, size_t size, int width, int height) {
  if (failed_) return false;
  if (width < 1 || width > kWidestPage || height < 1 || size > INT32_MAX) {
    return Fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " dots cannot print");
  }
  if (RB_Pos_PrintRasterImageFromData(Handle(handle_), width, height, data,
                                      static_cast<int32_t>(size), kDiffusion,
                                      static_cast<int32_t>(options_.form)) != 1) {
    return Fail(std::string("cannot print the picture: ") + RB_Library_GetLastErrorText());
  }
  printedRows_ += static_cast<uint64_t>(height);
  return Flush();
}

bool RasterJob::FeedDots(uint64_t dots) {
  fedRows_ += dots;
  while (dots > 0) {
    // One command feeds at most 255 dots here, so a run of 600 goes out as 255, 255 and 90.
    const uint64_t step = std::min<uint64_t>(dots, 255);
    if (RB_Pos_FeedDot(Handle(handle_), static_cast<int32_t>(step)) != 1) {
      return Fail("cannot build a feed");
    }
    dots -= step;
  }
  return Flush();
}

bool RasterJob::EndPage() {
  if (failed_) return false;
  if (!FlushBand()) return false;
  blankRun_ = 0;  // the blank tail is not fed
  // Width 0 means no page is open: AddRow then refuses rows, and End does not end the page a
  // second time.
  width_ = 0;
  if (options_.cutWhen == CutWhen::kPage) return Cut();
  return true;
}

bool RasterJob::Cut() {
  RB_HANDLE h = Handle(handle_);
  if (options_.feedLines > 0 && RB_Pos_FeedLine(h, options_.feedLines) != 1) {
    return Fail("cannot build the feed");
  }
  // Starts as success, so a cut kind that is neither full nor partial still feeds its lines and
  // passes.
  int done = 1;
  if (options_.cut == CutKind::kFull) done = RB_Pos_FullCutPaper(h);
  if (options_.cut == CutKind::kPartial) done = RB_Pos_HalfCutPaper(h);
  if (done != 1) return Fail("cannot build the cut");
  return Flush();
}

bool RasterJob::Kick() {
  if (RB_Pos_KickOutDrawer(Handle(handle_), kDrawerPin, kDrawerOn, kDrawerOff) != 1) {
    return Fail("cannot build the drawer kick");
  }
  return Flush();
}

// A page left open is ended first, so its last band comes out before the job's cut, and the drawer
// opens after both.
bool RasterJob::End() {
  if (failed_) return false;
  if (width_ != 0 && !EndPage()) return false;
  if (options_.cutWhen == CutWhen::kJob && !Cut()) return false;
  if (options_.drawer == DrawerKick::kAfter && !Kick()) return false;
  return Flush();
}

}  // namespace zorvane::cups
