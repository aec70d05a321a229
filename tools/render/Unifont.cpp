/*
 * Load reads a whole .hex file, splits it into lines and keeps each glyph that ParseLine accepts
 * in a map by code point. The finished font is handed out as a shared constant object, so Find
 * needs no lock. ScaleGlyph then turns a found glyph into a bitmap of the wanted cell size.
 */
#include "Unifont.h"

#include <map>
#include <mutex>

#include "Canvas.h"
#include "InputFile.h"

namespace zvrender {
namespace {

// GNU Unifont's .hex files of every plane together are under 10 MiB; a larger "font" is not one.
constexpr std::size_t kLargestFont = std::size_t{16} << 20;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses one "XXXX:hexdigits" line; false for anything else.
bool ParseLine(const char* line, std::size_t length, char32_t* codePoint, HexGlyph* glyph) {
  std::size_t i = 0;
  std::uint32_t code = 0;
  // Six digits are enough for U+10FFFF; a seventh refuses the line, which also keeps the code from
  // overflowing.
  for (; i < length && line[i] != ':'; ++i) {
    const int v = HexValue(line[i]);
    if (v < 0 || i >= 6) return false;
    code = code * 16 + static_cast<std::uint32_t>(v);
  }
  if (i == 0 || i >= length) return false;
  const char* digits = line + i + 1;
  const std::size_t count = length - i - 1;
  if (count != 32 && count != 64) return false;
  glyph->width = count == 32 ? 8 : 16;
  // Two digits per row for 8 dots, four for 16.
  const std::size_t perRow = count / 16;
  for (std::size_t row = 0; row < 16; ++row) {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < perRow; ++k) {
      const int v = HexValue(digits[row * perRow + k]);
      // The glyph may be partly filled by now; Load passes a fresh one for each line and stores it
      // only on success.
      if (v < 0) return false;
      bits = bits * 16 + static_cast<std::uint32_t>(v);
    }
    // Narrow rows move to the high byte so that bit 15 is leftmost at both widths: 0x18 becomes
    // 0x1800.
    glyph->rows[row] = static_cast<std::uint16_t>(glyph->width == 8 ? bits << 8 : bits);
  }
  *codePoint = code;
  return true;
}

}  // namespace

std::shared_ptr<const Unifont> Unifont::Load(const std::string& requested, std::string* error) {
  const std::string path = requested.empty() ? "/usr/share/unifont/unifont.hex" : requested;
  static std::mutex mutex;
  // Kept for the life of the process: loading the file is the slow part of a renderer's start.
  static std::map<std::string, std::shared_ptr<const Unifont>> cache;
  // Held during the read as well, so simultaneous first callers load the file once. Failures are
  // not cached, and a later call tries again.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(path);
  if (found != cache.end()) return found->second;

  std::string text, reason;
  if (!ReadRegularFile(path, kLargestFont, Larger::kRefuse, text, reason)) {
    if (error) *error = "cannot read the font: " + reason;
    return nullptr;
  }
  auto font = std::make_shared<Unifont>();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - start;
    if (length > 0 && text[start + length - 1] == '\r') --length;
    char32_t code = 0;
    HexGlyph glyph;
    // Lines that do not parse are skipped; if a code point appears twice, the later line wins.
    if (ParseLine(text.data() + start, length, &code, &glyph)) font->glyphs_[code] = glyph;
    start = end + 1;
  }
  if (font->glyphs_.empty()) {
    if (error) *error = "no glyph in the font " + path;
    return nullptr;
  }
  cache[path] = font;
  return font;
}

// The pointer belongs to the font and is valid only while the font is held.
const HexGlyph* Unifont::Find(char32_t codePoint) const {
  const auto it = glyphs_.find(codePoint);
  return it == glyphs_.end() ? nullptr : &it->second;
}

Bitmap ScaleGlyph(const HexGlyph& glyph, int cellWidth, int cellHeight) {
  Bitmap cell = MakeBitmap(cellWidth, cellHeight);
  for (int y = 0; y < cellHeight; ++y) {
    // In a cell 24 dots high, y = 2 samples row 1 and y = 23 row 15, so the index stays below 16.
    const std::uint16_t bits = glyph.rows[y * 16 / cellHeight];
    for (int x = 0; x < cellWidth; ++x) {
      // With 8 dots in a cell 12 wide, x = 11 gives column 7, read from bit 8.
      const int source = x * glyph.width / cellWidth;
      cell.dots[static_cast<std::size_t>(y) * cellWidth + x] = (bits >> (15 - source)) & 1;
    }
  }
  return cell;
}

}  // namespace zvrender
