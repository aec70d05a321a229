// Helpers of the renderer tests: command streams made by the library's own exports on a
// memory-buffer port, and glyphs drawn straight from the font file for comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReceiptRenderer.h"
#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zvrender::test {

// A memory-buffer port that collects what the exports send; closed on destruction.
class CommandCapture : public zorvane::test::MemoryBufferHandle {
 public:
  CommandCapture() : MemoryBufferHandle(64 << 20) {}
  RB_HANDLE handle() const { return get(); }
};

// Renders a whole stream with the default options (576 dots unless told).
std::vector<Bitmap> Render(const std::vector<std::uint8_t>& stream,
                           std::vector<RenderProblem>* problems = nullptr, int dotWidth = 576);

// The dots of a rectangle of a sheet, row after row (dots outside the sheet count as 0).
std::vector<std::uint8_t> Region(const Bitmap& sheet, int x, int y, int width, int height);

// The glyph of `codePoint` read from unifont.hex by this helper's own parser, sampled to
// cellWidth x cellHeight by nearest neighbour; empty when the font lacks it.
Bitmap FontGlyph(char32_t codePoint, int cellWidth, int cellHeight);

// The text of the problems, one per line, for failure messages.
std::string Describe(const std::vector<RenderProblem>& problems);

// Runs a shell command and returns what it wrote to stdout; `exitCode` receives its status.
std::string RunCommand(const std::string& command, int* exitCode = nullptr);

// The symbols zbarimg finds in a sheet, as "TYPE:data" lines in the order it prints them.
// Fails the calling test (through the returned text) when zbarimg is missing.
std::vector<std::string> ReadSymbols(const Bitmap& sheet);

// The symbols ZXingReader finds in a sheet (it reads PDF417, which zbarimg does not), as
// "FORMAT:data" lines, sorted. Fails the calling test when ZXingReader is missing.
std::vector<std::string> ReadSymbolsWithZxing(const Bitmap& sheet);

// Bitmap rows (MSB leftmost) as dots: width x height.
std::vector<std::uint8_t> UnpackRows(const std::vector<std::uint8_t>& bits, int stride, int width,
                                     int height);

}  // namespace zvrender::test
