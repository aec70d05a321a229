// Drawing on a sheet of dots: clipped copies, filled rectangles, lines, rotations, and the
// conversion of packed one-bit rows (most significant bit leftmost) into dots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ReceiptRenderer.h"

namespace zvrender {

Bitmap MakeBitmap(int width, int height);

// Sets the dots of `src` that are 1 on `dst` with their top-left corner at (x, y); whatever
// falls outside `dst` is dropped.
void Blit(Bitmap& dst, const Bitmap& src, int x, int y);

// Fills the rectangle between the two corners (both inclusive, in any order) with `value`.
void FillRect(Bitmap& dst, int x0, int y0, int x1, int y1, std::uint8_t value);

// A straight line from (x0, y0) to (x1, y1), `thickness` dots thick across its main direction
// (rows for a line closer to horizontal, columns otherwise), centred on the line.
void DrawLine(Bitmap& dst, int x0, int y0, int x1, int y1, int thickness, std::uint8_t value);

// Turns the bitmap by quarter turns clockwise (0 to 3).
Bitmap Rotate(const Bitmap& src, int quarterTurns);

// Each source dot becomes a block of sx by sy dots.
Bitmap Enlarge(const Bitmap& src, int sx, int sy);

// `rows` rows of `bytesPerRow` bytes each, every bit a dot.
Bitmap FromPackedRows(const std::uint8_t* bits, std::size_t bytesPerRow, std::size_t rows);

}  // namespace zvrender
