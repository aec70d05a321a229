// Test images made in the test: bitmaps of every depth and row order written byte by byte,
// PNG and JPEG through stb_image_write, and a runner for the independent command-line readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

// A BMP file of `bits` (1, 4, 8 or 24) per pixel. For 1, 4 and 8 bits `indexes` holds one
// palette index per pixel and `palette` the 2^bits colours; for 24 bits `colours` holds the
// pixels. Rows top to bottom in the arguments; stored bottom-up unless `topDown`.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, bool topDown,
                             const std::vector<uint8_t>& indexes, const std::vector<Rgb>& palette,
                             const std::vector<Rgb>& colours);

// Encoded with stb_image_write: 3 or 4 components per pixel, rows top to bottom.
std::vector<uint8_t> MakePng(int width, int height, int components,
                             const std::vector<uint8_t>& pixels);
std::vector<uint8_t> MakeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality);

// Writes RGBA pixels (one 32-bit value per pixel, red in the lowest byte) as a PNG file.
void WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels);

struct ToolResult {
  int exitCode = -1;
  std::string output;  // stdout
};

// Runs a shell command; stdout is captured.
ToolResult RunTool(const std::string& command);

// True when `program` is on the PATH.
bool HaveTool(const std::string& program);

}  // namespace zorvane::test
