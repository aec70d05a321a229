// One-dimensional barcodes drawn by the library: the symbology types, the bar row and its
// width, and the 32-bit pixel image. Page mode lays barcodes out with BarcodeWidthAtUnitWidth1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "printer/barcode/Modules.h"

namespace zorvane::barcode {

inline constexpr int32_t kMaxBarRowPixels = 2000;
inline constexpr size_t kMaxTextBytes = 200;
// ITF-14's bearer box: 10 pixels of bar all round and 20 of quiet zone inside on each side.
inline constexpr int32_t kBearerThickness = 10;
inline constexpr int32_t kBearerQuietZone = 20;
inline constexpr int32_t kItf14BarcodeType = 28;

// The modules of a symbol of `type` (0 to 29) for `text` (1 to 200 bytes); nullopt when the
// type is not assigned or the text is rejected. For type 28 only the bars, without the box.
std::optional<Modules> EncodeBarcode(int32_t type, std::string_view text);

// The width in pixels of the symbol at `unitWidth` (at least 1): the bar row, cut at 2000
// pixels, plus 60 for type 28's box; 0 when the symbol cannot be made.
int32_t BarcodeWidth(int32_t type, int32_t unitWidth, std::string_view text);

// The same at a unit width of 1.
inline int32_t BarcodeWidthAtUnitWidth1(int32_t type, std::string_view text) {
  return BarcodeWidth(type, 1, text);
}

struct BarcodeImageRequest {
  int32_t type = 0;
  int32_t unitWidth = 1;
  int32_t height = 0;
  uint32_t background = 0;
  uint32_t bar = 0;
};

// Fills `pixels` (room for `capacityBytes` bytes) with the symbol, every row the same (type 28
// with its box). False, and nothing written, when the symbol cannot be made, the height is
// below 1, or the capacity is below 4 x width x height bytes.
bool DrawBarcodeImage(const BarcodeImageRequest& request, std::string_view text, uint32_t* pixels,
                      size_t capacityBytes, int32_t& width, int32_t& height);

}  // namespace zorvane::barcode
