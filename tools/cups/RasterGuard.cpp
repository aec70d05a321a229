#include "RasterGuard.h"

#include <algorithm>
#include <cstring>

namespace zorvane::cups {
namespace {

// The page header fields libcups byte-swaps in a stream of the other byte order: the 81
// 32-bit words from AdvanceDistance on.
constexpr size_t kSwappedWords = 81;
constexpr uint8_t kClearToEndOfLine = 128;

uint32_t Swapped(uint32_t value) {
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value & 0xFF0000u) >> 8) |
         (value >> 24);
}

// An enum field of the header as the number the stream holds: a value outside the enum's
// range must not be read as the enum.
template <typename Enum>
uint32_t NumberOf(const Enum& field) {
  static_assert(sizeof field == sizeof(uint32_t), "a 32-bit field");
  uint32_t value = 0;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

}  // namespace

RasterGuard::RasterGuard(unsigned mostDots, unsigned mostRows)
    : mostDots_(mostDots), mostRows_(mostRows) {}

bool RasterGuard::SyncDone() {
  uint32_t sync = 0;
  std::memcpy(&sync, bytes_, sizeof sync);
  const bool v1 = sync == CUPS_RASTER_SYNCv1 || sync == CUPS_RASTER_REVSYNCv1;
  const bool v2 = sync == CUPS_RASTER_SYNCv2 || sync == CUPS_RASTER_REVSYNCv2;
  const bool v3 = sync == CUPS_RASTER_SYNC || sync == CUPS_RASTER_REVSYNC;
  if (!v1 && !v2 && !v3) {
    error_ = sync == CUPS_RASTER_SYNCapple || sync == CUPS_RASTER_REVSYNCapple
                 ? "an Apple raster stream (the filter takes CUPS raster)"
                 : "not a CUPS raster stream";
    return false;
  }
  swapped_ =
      sync == CUPS_RASTER_REVSYNCv1 || sync == CUPS_RASTER_REVSYNCv2 || sync == CUPS_RASTER_REVSYNC;
  compressed_ = v2;
  headerSize_ = v1 ? sizeof(cups_page_header_t) : sizeof(cups_page_header2_t);
  return true;
}

bool RasterGuard::HeaderDone() {
  cups_page_header2_t header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(&header, bytes_, headerSize_);
  if (swapped_) {
    auto* words = reinterpret_cast<uint8_t*>(&header.AdvanceDistance);
    for (size_t i = 0; i < kSwappedWords; ++i) {
      uint32_t word = 0;
      std::memcpy(&word, words + 4 * i, sizeof word);
      word = Swapped(word);
      std::memcpy(words + 4 * i, &word, sizeof word);
    }
  }
  // libcups fills in the colour count of version 1 headers (and of headers that leave it 0)
  // from the colour space; the filter takes only one-colour spaces.
  const uint32_t space = NumberOf(header.cupsColorSpace);
  if (header.cupsNumColors == 0 || headerSize_ == sizeof(cups_page_header_t)) {
    header.cupsNumColors =
        space == CUPS_CSPACE_W || space == CUPS_CSPACE_K || space == CUPS_CSPACE_SW ? 1 : 0;
  }
  RowFormat format = RowFormat::kGrey;
  bool invert = false;
  if (!RowFormatOf(header, format, invert, error_)) return false;
  if (header.cupsWidth > mostDots_ || header.cupsHeight > mostRows_) {
    error_ = "a page of " + std::to_string(header.cupsWidth) + " x " +
             std::to_string(header.cupsHeight) + " dots (at most " + std::to_string(mostDots_) +
             " x " + std::to_string(mostRows_) + ")";
    return false;
  }
  ++pages_;
  // The rows that follow, as libcups counts them.
  lineBytes_ = header.cupsBytesPerLine;
  const uint32_t order = NumberOf(header.cupsColorOrder);
  pixelBytes_ = order == CUPS_ORDER_CHUNKED ? (header.cupsBitsPerPixel + 7) / 8
                                            : (header.cupsBitsPerColor + 7) / 8;
  pixelBytes_ = std::max(1u, pixelBytes_);
  linesLeft_ = header.cupsHeight;
  if (order == CUPS_ORDER_PLANAR) linesLeft_ *= header.cupsNumColors;
  plainLeft_ = linesLeft_ * lineBytes_;
  if (linesLeft_ == 0) {
    part_ = Part::kHeader;
  } else {
    part_ = compressed_ ? Part::kLineRepeat : Part::kPlainRows;
  }
  have_ = 0;
  return true;
}

// A compressed row is complete: it stands for `repeat_` rows of the page.
void RasterGuard::EndLine() {
  linesLeft_ -= std::min<uint64_t>(repeat_, linesLeft_);
  part_ = linesLeft_ == 0 ? Part::kHeader : Part::kLineRepeat;
}

size_t RasterGuard::Pass(const uint8_t* data, size_t length) {
  if (Failed()) return 0;
  size_t at = 0;
  while (at < length) {
    switch (part_) {
      case Part::kSync:
        bytes_[have_++] = data[at];
        if (have_ == 4) {
          if (!SyncDone()) return at;
          have_ = 0;
          part_ = Part::kHeader;
        }
        ++at;
        break;
      case Part::kHeader: {
        const size_t take = std::min(headerSize_ - have_, length - at);
        if (have_ + take < headerSize_) {
          std::memcpy(bytes_ + have_, data + at, take);
          have_ += take;
          at += take;
          break;
        }
        // The header's last byte is data[at + take - 1]: the ones before it may pass.
        std::memcpy(bytes_ + have_, data + at, take);
        have_ += take;
        if (!HeaderDone()) return at + take - 1;
        at += take;
        break;
      }
      case Part::kPlainRows: {
        const uint64_t take = std::min<uint64_t>(plainLeft_, length - at);
        plainLeft_ -= take;
        at += static_cast<size_t>(take);
        if (plainLeft_ == 0) part_ = Part::kHeader;
        break;
      }
      case Part::kLineRepeat:
        repeat_ = data[at++] + 1u;
        lineBytesLeft_ = lineBytes_;
        part_ = Part::kCode;
        break;
      case Part::kCode: {
        const uint8_t code = data[at++];
        if (code == kClearToEndOfLine) {
          EndLine();
          break;
        }
        uint64_t count;
        if (code & 0x80) {  // literal pixels follow
          count = std::min<uint64_t>((257u - code) * pixelBytes_, lineBytesLeft_);
          runLeft_ = count;
        } else {  // one pixel follows, repeated
          count = std::min<uint64_t>((code + 1u) * uint64_t{pixelBytes_}, lineBytesLeft_);
          if (count < pixelBytes_) {  // libcups ends the row here
            EndLine();
            break;
          }
          runLeft_ = pixelBytes_;
        }
        lineBytesLeft_ -= count;
        part_ = Part::kRun;
        if (runLeft_ == 0) {
          if (lineBytesLeft_ == 0)
            EndLine();
          else
            part_ = Part::kCode;
        }
        break;
      }
      case Part::kRun: {
        const uint64_t take = std::min<uint64_t>(runLeft_, length - at);
        runLeft_ -= take;
        at += static_cast<size_t>(take);
        if (runLeft_ == 0) {
          if (lineBytesLeft_ == 0) {
            EndLine();
          } else {
            part_ = Part::kCode;
          }
        }
        break;
      }
    }
  }
  return length;
}

}  // namespace zorvane::cups
