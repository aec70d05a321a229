#include "printer/page/PageLayout.h"

#include <algorithm>
#include <string>

#include "printer/barcode/BarcodeSymbol.h"
#include "printer/barcode/QrSymbol.h"
#include "util/utf8.h"

namespace zorvane::page {
namespace {

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool AxesSwapped(int32_t direction) {
  return direction == 1 || direction == 3;
}
bool AxesKnown(int32_t direction) {
  return direction >= 0 && direction <= 3;
}

// One axis: `extent` is the length the element is aligned against. Computed in 64 bits and
// kept within 32 (the position commands then keep 16 bits of it).
int32_t ResolveAxis(int32_t value, int32_t extent, int32_t size, bool known) {
  // Start is 0 in every direction, so it is answered before asking whether the direction is known.
  if (value == kAlignStart) return 0;
  // Without a known direction the extent cannot be relied on, so centre and end values pass
  // through unresolved.
  if (!known) return value;
  const int64_t room = static_cast<int64_t>(extent) - size;
  // With extent 576 and size 200, centre gives 188 and end gives 376.
  if (value == kAlignCentre) return Clamp32(room / 2);
  if (value == kAlignEnd) return Clamp32(room);
  return value;
}

// Scales count from 0: size 12 stays 12 at scale 0 and becomes 24 at scale 1.
int32_t Scaled(int32_t size, int32_t scale) {
  return Clamp32(static_cast<int64_t>(size) * (static_cast<int64_t>(scale) + 1));
}

// The receipt barcode types 0-8 and 65-73 name the symbologies drawn in software as 0-8.
std::optional<int32_t> SoftwareSymbology(int32_t type) {
  // Both ranges hold nine types, so 65 maps to 0 and 73 to 8.
  if (type >= 0 && type <= 8) return type;
  if (type >= 65 && type <= 73) return type - 65;
  return std::nullopt;
}

int32_t ReadableTextLineHeight(const KTPosLayoutSettings& settings) {
  return settings.barcodeReadableTextFontType == 0 ? 24 : 18;
}

}  // namespace

PageArea AreaFrom(const KTPosLayoutSettings& settings) {
  const PageAreaSettings& area = settings.pageArea;
  return PageArea{area.width, area.height, area.direction};
}

Point ResolvePosition(const PageArea& area, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The clamp uses the unrotated area in every direction.
  const int32_t w = std::min(width, area.width);
  const int32_t h = std::min(height, area.height);
  const bool swapped = AxesSwapped(area.direction);
  const bool known = AxesKnown(area.direction);
  // In a 400 x 800 area with direction 1, x is aligned along 800 and y along 400. An element 500
  // wide was already limited to 400, so centring puts it at (800 - 400) / 2 = 200.
  const int32_t across = swapped ? area.height : area.width;
  const int32_t down = swapped ? area.width : area.height;
  return Point{ResolveAxis(x, across, w, known), ResolveAxis(y, down, h, known)};
}

TextSize MeasureUtf16(const KTPosLayoutSettings& settings, const char16_t* text) {
  const int32_t sw = settings.textWidthScale;
  const int32_t sh = settings.textHeightScale;
  const int32_t singleWidth = Scaled(settings.asciiCharWidth, sw);
  const int32_t singleHeight = Scaled(settings.asciiCharHeight, sh);
  const int32_t multiWidth = Scaled(settings.kanjiCharWidth, sw);
  const int32_t multiHeight = Scaled(settings.kanjiCharHeight, sh);
  int64_t width = 0;
  // Stops at the first unit below 0x20, so a line break ends the measuring just as the terminating
  // zero does; a null text has width 0. Each half of a surrogate pair counts as one wide
  // character.
  for (const char16_t* c = text; c != nullptr && *c >= 0x20; ++c)
    width += *c < 0x100 ? singleWidth : multiWidth;
  // The taller font counts whichever characters occur, so the height does not depend on the text.
  return TextSize{Clamp32(width), std::max(singleHeight, multiHeight)};
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u32string codes;
  size_t offset = 0;
  if (!DecodeUtf8(text, codes, offset)) return std::nullopt;
  return EncodeUtf16(codes);
}

int32_t TextBaselineY(const KTPosLayoutSettings& settings, int32_t y, int32_t textHeight) {
  if (y < 0) return y;
  return Clamp32(static_cast<int64_t>(y) + textHeight - settings.textBaselineOffset);
}

BarcodeBox MeasureBarcode(const KTPosLayoutSettings& settings, int32_t type,
                          std::string_view data) {
  // Bit 0 means text above the bars, as BarcodeBaselineY also reads it: 0 has no text line, 1 and
  // 2 have one, 3 has two.
  const int32_t position = settings.barcodeReadableTextPosition & 3;
  const int32_t lines = position == 0 ? 0 : position == 3 ? 2 : 1;
  BarcodeBox box;
  if (const auto symbology = SoftwareSymbology(type)) {
    box.width = Clamp32(static_cast<int64_t>(settings.barcodeUnitWidth) *
                        barcode::BarcodeWidthAtUnitWidth1(*symbology, data));
  }
  box.height = Clamp32(static_cast<int64_t>(settings.barcodeHeight) +
                       static_cast<int64_t>(lines) * ReadableTextLineHeight(settings));
  return box;
}

int32_t BarcodeBaselineY(const KTPosLayoutSettings& settings, int32_t y) {
  if (y < 0) return y;
  const int32_t textAbove = settings.barcodeReadableTextPosition & 1;
  // The last row of the bars; only text above moves it. y = 100, height 80 and a 24-dot line above
  // give 100 + 80 + 24 - 1 = 203.
  return Clamp32(static_cast<int64_t>(y) + settings.barcodeHeight +
                 static_cast<int64_t>(textAbove) * ReadableTextLineHeight(settings) - 1);
}

int32_t MeasureQr(const KTPosLayoutSettings& settings, const char* data, int32_t version,
                  int32_t level) {
  // The receipt command counts levels from 1; libqrencode from 0.
  if (level < 1 || level > 4) return 0;
  const auto symbol = barcode::EncodeQr(data, version, level - 1);
  // 0 is the answer both for a level outside 1 to 4 and for data that could not be encoded.
  if (!symbol) return 0;
  return Clamp32(static_cast<int64_t>(settings.barcodeUnitWidth) * symbol->width);
}

int32_t ImageBaselineY(int32_t y, int32_t imageHeight) {
  if (y < 0) return y;
  // The image's last row: y = 0 and height 100 give 99.
  return Clamp32(static_cast<int64_t>(y) + imageHeight - 1);
}

}  // namespace zorvane::page
