/*
 * Maps a type number to its encoder and turns the resulting modules into a pixel width or a 32-bit
 * image. Both the width query and the drawing go through the same encoder and the same cut-off, so
 * a buffer of 4 x BarcodeWidth x height bytes is exactly large enough. The bearer box of type 28
 * is added here, around the bars, and is not part of the encoded modules.
 */
#include "printer/barcode/BarcodeSymbol.h"

#include <algorithm>
#include <limits>

#include "printer/barcode/Code128Symbol.h"
#include "printer/barcode/Code39.h"
#include "printer/barcode/EanUpc.h"
#include "printer/barcode/TwoWidthSymbols.h"

namespace zorvane::barcode {
namespace {

// Passes a rejected text on as nullopt, so that only values that exist are drawn.
std::optional<Modules> Code128Of(const std::optional<Code128Values>& values) {
  if (!values) return std::nullopt;
  return DrawCode128(*values);
}

std::optional<Modules> Code39FullAsciiOf(std::string_view text, bool checkCharacter) {
  const auto shifted = Code39FullAscii(text);
  if (!shifted) return std::nullopt;
  return Code39(*shifted, checkCharacter);
}

std::optional<Modules> Itf14(std::string_view text) {
  const auto digits = Itf14Digits(text);
  if (!digits) return std::nullopt;
  return DrawInterleaved2of5(*digits);
}

// Pixels of the bar row at `unitWidth`, cut at 2000.
int32_t BarRowPixels(const Modules& modules, int32_t unitWidth) {
  // Multiplied in 64 bits because a large unit width would overflow 32. For example, 95 modules at
  // width 30 make 2850 pixels, which is cut to 2000.
  const uint64_t pixels = static_cast<uint64_t>(modules.size()) * static_cast<uint64_t>(unitWidth);
  return static_cast<int32_t>(std::min<uint64_t>(pixels, kMaxBarRowPixels));
}

}  // namespace

std::optional<Modules> EncodeBarcode(int32_t type, std::string_view text) {
  // The length is counted in bytes and checked once for all types, before the encoder applies its
  // own rules.
  if (text.empty() || text.size() > kMaxTextBytes) return std::nullopt;
  switch (type) {
    case 0:
      return UpcA(text);
    case 1:
      return UpcE(text);
    case 2:
      return Ean13(text);
    case 3:
      return Ean8(text);
    case 4:
      return Code39(text, false);
    case 5:
      return Interleaved2of5(text);
    case 6:
      return Codabar(text);
    case 7:
      return Code93(text);
    case 8:
      return Code128Of(Code128AutoValues(text, false));
    case 9:
      return Code11(text);
    case 10:
      return Msi(text, false);
    case 11:
      return Code128Of(Code128ManualValues(text));
    case 12:
      return Code128Of(Code128AutoValues(text, true));
    case 13:
      return Interleaved2of5WithCheck(text);
    case 14:
      return Code39FullAsciiOf(text, true);
    case 15:
      return Code39FullAsciiOf(text, false);
    case 16:
      return Ean13WithAddon(text, 2);
    case 17:
      return Ean13WithAddon(text, 5);
    case 18:
      return Ean8WithAddon(text, 2);
    case 19:
      return Ean8WithAddon(text, 5);
    case 21:
      return UpcAWithAddon(text, 2);
    case 22:
      return UpcAWithAddon(text, 5);
    case 23:
      return UpcEWithAddon(text, 2);
    case 24:
      return UpcEWithAddon(text, 5);
    case 26:
      return Msi(text, true);
    case kItf14BarcodeType:
      return Itf14(text);
    case 29:
      return Code128Gtin(text);
    default:
      // Types 20, 25 and 27 end here too, like numbers outside 0 to 29.
      return std::nullopt;
  }
}

int32_t BarcodeWidth(int32_t type, int32_t unitWidth, std::string_view text) {
  if (unitWidth < 1) return 0;
  const auto modules = EncodeBarcode(type, text);
  if (!modules) return 0;
  const int32_t bars = BarRowPixels(*modules, unitWidth);
  // The box adds 10 + 20 pixels on each side, 60 in all, after the cut, so type 28 can reach 2060
  // pixels.
  return type == kItf14BarcodeType ? bars + 2 * (kBearerThickness + kBearerQuietZone) : bars;
}

bool DrawBarcodeImage(const BarcodeImageRequest& request, std::string_view text, uint32_t* pixels,
                      size_t capacityBytes, int32_t& width, int32_t& height) {
  if (pixels == nullptr || request.height < 1 || request.unitWidth < 1) return false;
  const auto modules = EncodeBarcode(request.type, text);
  if (!modules) return false;
  const int32_t bars = BarRowPixels(*modules, request.unitWidth);
  const bool boxed = request.type == kItf14BarcodeType;
  const int32_t barsStart = boxed ? kBearerThickness + kBearerQuietZone : 0;
  const int32_t fullWidth = bars + 2 * barsStart;
  // Computed in 64 bits so that a huge height cannot wrap to a small size and pass the capacity
  // check.
  const uint64_t needed =
      4 * static_cast<uint64_t>(fullWidth) * static_cast<uint64_t>(request.height);
  if (needed > capacityBytes) return false;

  // Row 0: background with the bars (each module `unitWidth` pixels, cut at the row's end).
  uint32_t* row = pixels;
  std::fill(row, row + fullWidth, request.background);
  for (int32_t x = 0; x < bars; ++x) {
    // Division finds the module under a pixel: at unit width 3, pixels 0 to 2 show module 0 and
    // pixel 7 shows module 2. Pixels of other modules keep the background.
    if ((*modules)[static_cast<size_t>(x / request.unitWidth)] == '1')
      row[barsStart + x] = request.bar;
  }
  if (boxed) {
    // The side bearers go into row 0, so the copies below carry them down the whole height.
    std::fill(row, row + kBearerThickness, request.bar);
    std::fill(row + fullWidth - kBearerThickness, row + fullWidth, request.bar);
  }
  // Row 0 must be complete by now, since each other row is a copy of it.
  for (int32_t y = 1; y < request.height; ++y)
    std::copy(row, row + fullWidth, pixels + static_cast<size_t>(y) * fullWidth);
  if (boxed) {
    // Runs after the copying, because it paints over row 0, the source of the copies. The bars
    // stay visible only in heights above 20, where rows remain between the two bearers.
    for (int32_t y = 0; y < request.height; ++y) {
      if (y < kBearerThickness || y >= request.height - kBearerThickness) {
        uint32_t* line = pixels + static_cast<size_t>(y) * fullWidth;
        std::fill(line, line + fullWidth, request.bar);
      }
    }
  }
  // The outputs are set only on success; every earlier return leaves them untouched.
  width = fullWidth;
  height = request.height;
  return true;
}

}  // namespace zorvane::barcode
