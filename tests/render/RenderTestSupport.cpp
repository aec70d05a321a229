#include "RenderTestSupport.h"

#include <fstream>
#include <sstream>

namespace zvrender::test {

CommandCapture::CommandCapture() : handle_(RB_Port_OpenMemoryBuffer(64 << 20)) {}

CommandCapture::~CommandCapture() {
  if (handle_) RB_Port_Close(handle_);
}

std::vector<std::uint8_t> CommandCapture::Bytes() const {
  const std::uint8_t* data = RB_Port_GetMemoryBufferDataPointer(handle_);
  const std::int32_t length = RB_Port_GetMemoryBufferDataLength(handle_);
  if (!data || length <= 0) return {};
  return std::vector<std::uint8_t>(data, data + length);
}

std::vector<Bitmap> Render(const std::vector<std::uint8_t>& stream,
                           std::vector<RenderProblem>* problems, int dotWidth) {
  RenderOptions options;
  options.dotWidth = dotWidth;
  return RenderStream(stream.data(), stream.size(), options, problems);
}

std::vector<std::uint8_t> Region(const Bitmap& sheet, int x, int y, int width, int height) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(width) * height);
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) {
      const bool inside = col >= 0 && col < sheet.width && row >= 0 && row < sheet.height;
      out.push_back(inside ? sheet.At(col, row) : 0);
    }
  }
  return out;
}

Bitmap FontGlyph(char32_t codePoint, int cellWidth, int cellHeight) {
  std::ifstream font("/usr/share/unifont/unifont.hex");
  char key[16];
  std::snprintf(key, sizeof key, "%04X:", static_cast<unsigned>(codePoint));
  std::string line;
  while (std::getline(font, line)) {
    if (line.rfind(key, 0) != 0) continue;
    const std::string hex = line.substr(std::string(key).size());
    const int glyphWidth = static_cast<int>(hex.size()) / 4;  // 32 digits: 8 dots, 64: 16
    Bitmap cell;
    cell.width = cellWidth;
    cell.height = cellHeight;
    cell.dots.assign(static_cast<std::size_t>(cellWidth) * cellHeight, 0);
    for (int y = 0; y < cellHeight; ++y) {
      const int sourceRow = y * 16 / cellHeight;
      const int digitsPerRow = glyphWidth / 4;
      const unsigned long bits =
          std::stoul(hex.substr(static_cast<std::size_t>(sourceRow * digitsPerRow), digitsPerRow),
                     nullptr, 16);
      for (int x = 0; x < cellWidth; ++x) {
        const int sourceColumn = x * glyphWidth / cellWidth;
        cell.dots[static_cast<std::size_t>(y) * cellWidth + x] =
            (bits >> (glyphWidth - 1 - sourceColumn)) & 1;
      }
    }
    return cell;
  }
  return {};
}

std::string Describe(const std::vector<RenderProblem>& problems) {
  std::ostringstream out;
  for (const auto& p : problems)
    out << "@" << p.offset << ": " << p.what << "\n";
  return out.str();
}

std::vector<std::uint8_t> UnpackRows(const std::vector<std::uint8_t>& bits, int stride, int width,
                                     int height) {
  std::vector<std::uint8_t> dots;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      dots.push_back((bits[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return dots;
}

}  // namespace zvrender::test
