// What a print queue asks of a job: the raster form, the cut, the drawer, the feed and the
// printer's density and speed. The filter reads them from the CUPS raster page header
// (the PPD's options set them), the printer application from its IPP attributes.
#pragma once

#include <cstdint>

namespace zorvane::cups {

enum class RasterForm { kPlain = 0, kRunLength = 1, kJbig = 2 };  // the library's methods
enum class CutKind { kNone = 0, kFull = 1, kPartial = 2 };
enum class CutWhen { kPage = 0, kJob = 1 };
enum class DrawerKick { kNone = 0, kBefore = 1, kAfter = 2 };

struct JobOptions {
  RasterForm form = RasterForm::kJbig;
  CutKind cut = CutKind::kFull;
  CutWhen cutWhen = CutWhen::kJob;
  DrawerKick drawer = DrawerKick::kNone;
  int feedLines = 3;  // fed before the cut (or at the end without a cut), 0..20
  int density = 0;    // print density command value + 1; 0 leaves the printer's own
  int speed = 0;      // hardware print speed; 0 leaves the printer's own
};

}  // namespace zorvane::cups
