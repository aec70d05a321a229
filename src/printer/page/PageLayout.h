// Page-mode layout: where an element of a measured size goes inside the page area, for a
// caller's position that is either absolute or one of the alignment codes, and how text,
// barcodes and QR symbols are measured from the settings the handle last sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "printer/KTPosLayoutSettings.h"

namespace zorvane::page {

// Alignment codes a caller may give for x or y.
inline constexpr int32_t kAlignStart = -1;
inline constexpr int32_t kAlignCentre = -2;
inline constexpr int32_t kAlignEnd = -3;

struct PageArea {
  int32_t width = 0;
  int32_t height = 0;
  int32_t direction = 0;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

PageArea AreaFrom(const KTPosLayoutSettings& settings);

// The absolute position of an element of `width` x `height` placed at the caller's (x, y).
// The element is clamped to the unrotated area for the alignment; directions 1 and 3 swap the
// axes the codes align against. For directions beyond 0 to 3 only -1 is resolved.
Point ResolvePosition(const PageArea& area, int32_t x, int32_t y, int32_t width, int32_t height);

// Text: the width of the first line (up to the first control character), the tallest cell.
struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
};
TextSize MeasureUtf16(const KTPosLayoutSettings& settings, const char16_t* text);

// The UTF-16 units of UTF-8 `text`; nullopt for a malformed sequence.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// The vertical position text is sent at: its top y moved down to the baseline.
int32_t TextBaselineY(const KTPosLayoutSettings& settings, int32_t y, int32_t textHeight);

// A barcode of the receipt type code `type`: its size with the readable text lines, and the y
// the printer's position must be at for its top to be at `y`.
struct BarcodeBox {
  int32_t width = 0;
  int32_t height = 0;
};
BarcodeBox MeasureBarcode(const KTPosLayoutSettings& settings, int32_t type, std::string_view data);
int32_t BarcodeBaselineY(const KTPosLayoutSettings& settings, int32_t y);

// The side of a QR symbol at the receipt command's version and level (1 L .. 4 H); 0 when
// the data cannot be encoded so.
int32_t MeasureQr(const KTPosLayoutSettings& settings, const char* data, int32_t version,
                  int32_t level);

// Images are positioned by their bottom row.
int32_t ImageBaselineY(int32_t y, int32_t imageHeight);

}  // namespace zorvane::page
