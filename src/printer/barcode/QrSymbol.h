// QR symbols through libqrencode, as module grids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane::barcode {

struct QrSymbol {
  int32_t width = 0;             // modules per side
  std::vector<uint8_t> modules;  // width x width, 1 = dark, rows top to bottom
};

// The whole text in 8-bit mode at `version` (0 = the smallest that fits, up to 40) and
// error-correction `level` (0 L, 1 M, 2 Q, 3 H). nullopt for an empty or null text, a version
// or level outside those ranges, or a text that does not fit.
std::optional<QrSymbol> EncodeQr(const char* text, int32_t version, int32_t level);

// Writes one pixel per module (`dark` or `light`). False, and nothing written, when the symbol
// cannot be made, `pixels` is null, or `capacityBytes` is below 4 x width x width.
bool DrawQrImage(const char* text, int32_t version, int32_t level, uint32_t light, uint32_t dark,
                 uint32_t* pixels, size_t capacityBytes, int32_t& width);

}  // namespace zorvane::barcode
