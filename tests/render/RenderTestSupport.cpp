/*
 * Turns command streams into bitmaps for the renderer tests and supplies references to compare
 * them with: dots cut from a sheet, glyphs parsed straight from the font file, and symbols read by
 * external programs. Both symbol readers go through RunReader, which looks for the program, writes
 * the sheet to a temporary PNG, runs the program through the shell and splits its output into
 * lines. A missing program or a failed write is recorded there as a test failure, and the caller
 * gets an empty list.
 */
#include "RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace zvrender::test {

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
      // The bounds are tested first, so At is called only with a column and row that exist on the
      // sheet.
      const bool inside = col >= 0 && col < sheet.width && row >= 0 && row < sheet.height;
      out.push_back(inside ? sheet.At(col, row) : 0);
    }
  }
  return out;
}

Bitmap FontGlyph(char32_t codePoint, int cellWidth, int cellHeight) {
  std::ifstream font("/usr/share/unifont/unifont.hex");
  char key[16];
  // U+0041 gives "0041:" and U+4E2D gives "4E2D:". The colon belongs to the key, so a longer code
  // point that starts with the same digits does not match.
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
      // Nearest neighbour from 16 font rows: with 24 cell rows, rows 0, 1, 2, 3 take font rows 0,
      // 0, 1, 2, so every second font row appears twice.
      const int sourceRow = y * 16 / cellHeight;
      const int digitsPerRow = glyphWidth / 4;
      const unsigned long bits =
          std::stoul(hex.substr(static_cast<std::size_t>(sourceRow * digitsPerRow), digitsPerRow),
                     nullptr, 16);
      for (int x = 0; x < cellWidth; ++x) {
        const int sourceColumn = x * glyphWidth / cellWidth;
        // The highest bit of a row is its leftmost dot: in an 8-dot glyph, source column 0 is
        // shifted down by 7 and column 7 by 0.
        cell.dots[static_cast<std::size_t>(y) * cellWidth + x] =
            (bits >> (glyphWidth - 1 - sourceColumn)) & 1;
      }
    }
    return cell;
  }
  // Also reached when the font file cannot be opened, because the first getline then fails.
  return {};
}

std::string Describe(const std::vector<RenderProblem>& problems) {
  std::ostringstream out;
  for (const auto& p : problems)
    out << "@" << p.offset << ": " << p.what << "\n";
  return out.str();
}

std::string RunCommand(const std::string& command, int* exitCode) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (exitCode) *exitCode = -1;
    return output;
  }
  char buffer[4096];
  std::size_t got = 0;
  // The output is read to its end before pclose, so the command never writes into a pipe that was
  // closed early.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  const int status = pclose(pipe);
  // A command ended by a signal has no exit status and gives -1, the same value as a pipe that
  // could not be opened.
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

namespace {

// What `reader` (a command line ending before the file name) prints for the sheet as a PNG,
// line by line; `path` receives the file's name. Fails the calling test when the reader
// (from `package`) is missing or the sheet cannot be written.
std::vector<std::string> RunReader(const Bitmap& sheet, const std::string& tool,
                                   const std::string& package, const std::string& reader,
                                   std::string* path) {
  int found = -1;
  RunCommand("command -v " + tool + " >/dev/null 2>&1", &found);
  if (found != 0) {
    ADD_FAILURE() << tool << " (package " << package << ") is needed to read the rendered symbols";
    return {};
  }
  zorvane::test::TempDir dir;
  *path = dir.File("sheet.png");
  std::string error;
  if (!WritePng(sheet, *path, &error)) {
    ADD_FAILURE() << error;
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(RunCommand(reader + " " + *path + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    // Blank lines are dropped, so each returned entry holds some output of the reader.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<std::string> ReadSymbols(const Bitmap& sheet) {
  std::string path;
  return RunReader(sheet, "zbarimg", "zbar-tools", "zbarimg --nodbus -q", &path);
}

std::vector<std::string> ReadSymbolsWithZxing(const Bitmap& sheet) {
  std::string path;
  // One line per symbol: PATH FORMAT "text".
  std::vector<std::string> symbols;
  for (const std::string& line :
       RunReader(sheet, "ZXingReader", "zxing-cpp-tools", "ZXingReader -1", &path)) {
    // Only lines that begin with the PNG's own name describe a symbol; other output is passed
    // over.
    if (line.rfind(path + " ", 0) != 0) continue;
    const std::string rest = line.substr(path.size() + 1);
    const std::size_t space = rest.find(' ');
    if (space == std::string::npos) continue;
    std::string text = rest.substr(space + 1);
    // The size test keeps a text of one lone quote from counting as both the opening and the
    // closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
      text = text.substr(1, text.size() - 2);
    symbols.push_back(rest.substr(0, space) + ":" + text);
  }
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

std::vector<std::uint8_t> UnpackRows(const std::vector<std::uint8_t>& bits, int stride, int width,
                                     int height) {
  std::vector<std::uint8_t> dots;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Column 0 is bit 7 of byte 0; column 9 is bit 6 of byte 1. The stride is in bytes and may
      // exceed what the width needs, as padding is never read.
      dots.push_back((bits[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return dots;
}

}  // namespace zvrender::test
