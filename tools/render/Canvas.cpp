#include "Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace zvrender {

Bitmap MakeBitmap(int width, int height) {
  Bitmap b;
  b.width = std::max(width, 0);
  b.height = std::max(height, 0);
  // The cast comes first so that the product is computed in size_t and not in int.
  b.dots.assign(static_cast<std::size_t>(b.width) * b.height, 0);
  return b;
}

void Blit(Bitmap& dst, const Bitmap& src, int x, int y) {
  if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
  // The clipped span of `src`, in 64 bits: positions from a stream may be near the int limits.
  const std::int64_t left = x, top = y;
  const std::int64_t fromX = std::max<std::int64_t>(0, -left);
  const std::int64_t toX = std::min<std::int64_t>(src.width, dst.width - left);
  const std::int64_t fromY = std::max<std::int64_t>(0, -top);
  const std::int64_t toY = std::min<std::int64_t>(src.height, dst.height - top);
  if (fromX >= toX) return;
  // Indexes are formed only for the columns that land inside `dst`: with a negative x the row
  // start of `src` in `dst` lies outside it, and must not be formed as a pointer.
  for (std::int64_t row = fromY; row < toY; ++row) {
    const std::uint8_t* in = src.dots.data() + static_cast<std::size_t>(row * src.width + fromX);
    std::uint8_t* out =
        dst.dots.data() + static_cast<std::size_t>((row + top) * dst.width + left + fromX);
    for (std::int64_t col = 0; col < toX - fromX; ++col)
      out[col] |= in[col];
  }
}

// Unlike Blit this overwrites, so value 0 erases. The corners are ordered before clipping; a
// rectangle wholly outside then ends with its start past its end, and nothing is drawn.
void FillRect(Bitmap& dst, int x0, int y0, int x1, int y1, std::uint8_t value) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, dst.width - 1);
  y1 = std::min(y1, dst.height - 1);
  for (int row = y0; row <= y1; ++row) {
    std::uint8_t* out = &dst.dots[static_cast<std::size_t>(row) * dst.width];
    for (int col = x0; col <= x1; ++col)
      out[col] = value;
  }
}

namespace {

// Plain division truncates toward zero, which would round negative slopes differently from
// positive ones. Here -7 / 2 gives -((7 + 1) / 2) = -4.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A line one dot wide: one dot per step along its main axis, the other coordinate rounded from
// the exact line. Only the steps inside the bitmap are walked, however long the line.
void ThinLine(Bitmap& dst, int x0, int y0, int x1, int y1, std::uint8_t value) {
  const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
  std::int64_t major0 = alongX ? x0 : y0, major1 = alongX ? x1 : y1;
  std::int64_t minor0 = alongX ? y0 : x0, minor1 = alongX ? y1 : x1;
  // Walking upward needs the smaller end first; both coordinates swap together so that the line
  // stays the same.
  if (major1 < major0) {
    std::swap(major0, major1);
    std::swap(minor0, minor1);
  }
  const std::int64_t run = major1 - major0;
  const std::int64_t rise = minor1 - minor0;
  const std::int64_t majorSize = alongX ? dst.width : dst.height;
  const std::int64_t minorSize = alongX ? dst.height : dst.width;
  const std::int64_t from = std::max<std::int64_t>(major0, 0);
  const std::int64_t to = std::min<std::int64_t>(major1, majorSize - 1);
  for (std::int64_t m = from; m <= to; ++m) {
    // Adding half a step before the floor rounds to the nearest dot. From (0,0) to (4,2) the minor
    // values are 0, 1, 1, 2, 2. A run of 0 is a single dot and must not be divided by.
    const std::int64_t minor =
        run == 0 ? minor0 : minor0 + FloorDiv(2 * (m - major0) * rise + run, 2 * run);
    if (minor < 0 || minor >= minorSize) continue;
    const std::int64_t x = alongX ? m : minor;
    const std::int64_t y = alongX ? minor : m;
    dst.dots[static_cast<std::size_t>(y) * dst.width + static_cast<std::size_t>(x)] = value;
  }
}

}  // namespace

// A thick line is drawn as `thickness` one-dot lines side by side, offset across the line's
// main direction: the cost grows with length x thickness, not with the square of thickness.
void DrawLine(Bitmap& dst, int x0, int y0, int x1, int y1, int thickness, std::uint8_t value) {
  thickness = std::max(thickness, 1);
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  // Thickness 3 covers offsets -1 to 1; thickness 4 covers -1 to 2, with the extra line on the
  // positive side.
  const int first = -((thickness - 1) / 2);
  for (int k = first; k < first + thickness; ++k) {
    const int ox = steep ? k : 0;
    const int oy = steep ? 0 : k;
    ThinLine(dst, x0 + ox, y0 + oy, x1 + ox, y1 + oy, value);
  }
}

Bitmap Rotate(const Bitmap& src, int quarterTurns) {
  // Keeps the low two bits, so 5 turns count as 1 and -1 as 3.
  quarterTurns &= 3;
  if (quarterTurns == 0) return src;
  const bool swap = quarterTurns != 2;
  Bitmap out = MakeBitmap(swap ? src.height : src.width, swap ? src.width : src.height);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      if (!src.At(x, y)) continue;
      int ox = x, oy = y;
      // One clockwise turn sends the top-left dot (0, 0) to the last column of the top row.
      if (quarterTurns == 1) {
        ox = src.height - 1 - y;
        oy = x;
      } else if (quarterTurns == 2) {
        ox = src.width - 1 - x;
        oy = src.height - 1 - y;
      } else {
        ox = y;
        oy = src.width - 1 - x;
      }
      out.dots[static_cast<std::size_t>(oy) * out.width + ox] = 1;
    }
  }
  return out;
}

Bitmap Enlarge(const Bitmap& src, int sx, int sy) {
  if ((sx <= 1 && sy <= 1) || src.width <= 0 || src.height <= 0) return src;
  Bitmap out = MakeBitmap(src.width * sx, src.height * sy);
  for (int y = 0; y < out.height; ++y) {
    // Each output dot looks back to its source: with sy = 3, rows 0 to 2 all read source row 0.
    const std::uint8_t* in = &src.dots[static_cast<std::size_t>(y / sy) * src.width];
    std::uint8_t* row = &out.dots[static_cast<std::size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x)
      row[x] = in[x / sx];
  }
  return out;
}

Bitmap FromPackedRows(const std::uint8_t* bits, std::size_t bytesPerRow, std::size_t rows) {
  Bitmap out = MakeBitmap(static_cast<int>(bytesPerRow * 8), static_cast<int>(rows));
  if (out.width == 0) return out;
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* in = bits + y * bytesPerRow;
    std::uint8_t* row = &out.dots[y * out.width];
    // Column 10 is read from byte 1 with a shift of 5, as the highest bit is the leftmost dot.
    for (std::size_t x = 0; x < bytesPerRow * 8; ++x)
      row[x] = (in[x / 8] >> (7 - x % 8)) & 1;
  }
  return out;
}

}  // namespace zvrender
