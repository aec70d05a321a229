/*
 * Turns one raster page header into the two things a print run needs: the job's options and the
 * layout of the rows. OptionsOf cannot fail, since values it does not know become defaults or are
 * capped, while RowFormatOf refuses a header it cannot match and says why. Neither keeps state.
 * RasterGuard applies RowFormatOf to a header before libcups gets its last byte, and FilterRaster
 * applies it again to each header libcups returns.
 */
#include "PageHeader.h"

#include <algorithm>

namespace zorvane::cups {
namespace {

constexpr int kMostFeedLines = 20;
constexpr unsigned kMostDensity = 256;
constexpr unsigned kMostSpeed = 255;

}  // namespace

JobOptions OptionsOf(const cups_page_header2_t& header) {
  JobOptions options;
  // The header's numbers run one above the enum's, as 0 is taken for the default: 1 is kPlain,
  // whose value is 0, so a plain cast would pick the wrong form.
  switch (header.cupsCompression) {
    case 1:
      options.form = RasterForm::kPlain;
      break;
    case 2:
      options.form = RasterForm::kRunLength;
      break;
    default:
      options.form = RasterForm::kJbig;
      break;
  }
  switch (header.cupsInteger[0]) {
    case 1:
      options.cut = CutKind::kNone;
      break;
    case 3:
      options.cut = CutKind::kPartial;
      break;
    default:
      options.cut = CutKind::kFull;
      break;
  }
  options.cutWhen = header.cupsInteger[1] == 1 ? CutWhen::kPage : CutWhen::kJob;
  switch (header.cupsInteger[2]) {
    case 2:
      options.drawer = DrawerKick::kBefore;
      break;
    case 3:
      options.drawer = DrawerKick::kAfter;
      break;
    default:
      options.drawer = DrawerKick::kNone;
      break;
  }
  // 1 means no feed, 4 means 3 lines and 50 is capped to 20. A 0 must skip this, as 0 - 1 wraps to
  // a huge unsigned number and would feed 20 lines instead of the default 3.
  if (header.cupsInteger[3] != 0) {
    options.feedLines =
        static_cast<int>(std::min<unsigned>(header.cupsInteger[3] - 1, kMostFeedLines));
  }
  options.density = static_cast<int>(std::min(header.cupsInteger[4], kMostDensity));
  options.speed = static_cast<int>(std::min(header.cupsInteger[5], kMostSpeed));
  return options;
}

bool RowFormatOf(const cups_page_header2_t& header, RowFormat& format, bool& invertBits,
                 std::string& error) {
  invertBits = false;
  const bool grey =
      header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW;
  const bool black = header.cupsColorSpace == CUPS_CSPACE_K;
  if (header.cupsNumColors > 1 || (!grey && !black)) {
    error = "colour space " + std::to_string(header.cupsColorSpace) +
            " (the printer takes grey or black raster)";
    return false;
  }
  if (header.cupsBitsPerPixel == 1) {
    format = RowFormat::kBlackBits;
    invertBits = grey;  // 1 is white in luminance
  } else if (header.cupsBitsPerPixel == 8) {
    format = grey ? RowFormat::kGrey : RowFormat::kBlackLevel;
  } else {
    error = std::to_string(header.cupsBitsPerPixel) + " bits a pixel (the printer takes 1 or 8)";
    return false;
  }
  if (header.cupsWidth < 1 || header.cupsWidth > kMostPageDots) {
    error = "a page " + std::to_string(header.cupsWidth) + " dots wide (1 to " +
            std::to_string(kMostPageDots) + " print)";
    return false;
  }
  if (header.cupsHeight > kMostPageRows) {
    error = "a page " + std::to_string(header.cupsHeight) + " rows long (at most " +
            std::to_string(kMostPageRows) + ", the longest page of the PPDs)";
    return false;
  }
  // Rounds up to whole bytes: 203 dots of 1 bit need (203 + 7) / 8 = 26 bytes.
  const uint64_t rowBytes = (uint64_t{header.cupsWidth} * header.cupsBitsPerPixel + 7) / 8;
  if (header.cupsBytesPerLine != rowBytes) {
    error = std::to_string(header.cupsBytesPerLine) + " bytes a line for " +
            std::to_string(header.cupsWidth) + " dots of " +
            std::to_string(header.cupsBitsPerPixel) + " bits (" + std::to_string(rowBytes) +
            " expected)";
    return false;
  }
  return true;
}

}  // namespace zorvane::cups
