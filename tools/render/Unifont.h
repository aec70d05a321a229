// GNU Unifont read from its .hex form: one line per code point, "XXXX:" followed by 32 hex
// digits (8 x 16 dots) or 64 (16 x 16 dots), row after row, leftmost dot in the highest bit.
// A font file is read once per process and shared between renderers that name it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ReceiptRenderer.h"

namespace zvrender {

struct HexGlyph {
  int width = 0;                // 8 or 16
  std::uint16_t rows[16] = {};  // bit 15 is the leftmost dot
};

class Unifont {
 public:
  // The font of `path` (empty: /usr/share/unifont/unifont.hex); null with a reason when the
  // file cannot be read or holds no glyph.
  static std::shared_ptr<const Unifont> Load(const std::string& path, std::string* error);

  const HexGlyph* Find(char32_t codePoint) const;

 private:
  std::unordered_map<char32_t, HexGlyph> glyphs_;
};

// A glyph drawn into a cell of cellWidth x cellHeight dots by nearest-neighbour sampling:
// cell dot (x, y) is glyph dot (x * glyphWidth / cellWidth, y * 16 / cellHeight).
Bitmap ScaleGlyph(const HexGlyph& glyph, int cellWidth, int cellHeight);

}  // namespace zvrender
