// Page-mode commands that carry the library's own arithmetic: the print area, the print
// direction and the filled rectangles that make rectangles and boxes.
#pragma once

#include <cstdint>

#include "printer/CommandBytes.h"
#include "printer/CommandSink.h"

namespace zorvane::page {

// 1B 57, then x, y, width and height as 16-bit little-endian values.
Command PageAreaCommand(int32_t x, int32_t y, int32_t width, int32_t height);

// 1B 54 n.
Command DrawDirectionCommand(int32_t direction);

// 1F 28 52 0A 00, the corners (both inclusive) as 16-bit big-endian values, colour, 01.
Command RectangleCommand(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);

// A filled w x h rectangle with its top-left dot at (x, y).
bool SendRectangle(CommandSink& sink, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t colour);

// A box: the whole rectangle in `colour`, then its inside, `border` dots in, in the other
// colour. Only the inside's result counts (a box without its inside is no box).
bool SendBox(CommandSink& sink, int32_t x, int32_t y, int32_t width, int32_t height, int32_t border,
             int32_t colour);

}  // namespace zorvane::page
