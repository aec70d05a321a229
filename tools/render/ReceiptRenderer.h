// Draws what a printer would print from a command stream of the kind this library sends:
// receipt-mode text, raster images, printer-side symbols, page mode and label mode. Each cut or
// printed label ends one sheet. The renderer decodes the stream on its own; it calls the
// library only through the public header, to draw barcode symbols.
//
// Where the command bytes leave a meaning to the printer, this printer does the following:
// - Text: single bytes in code page 437 (1B 74 n selects 1 = katakana, 2 = 850, 3 = 860,
//   4 = 863, 5 = 865, 11 = 851, 13 = 857, 14 = 737, 15 = ISO 8859-7, 16 = 1252, 17 = 866,
//   18 = 852, 19 = 858, 33 = 775, 34 = 855, 35 = 861, 36 = 862, 37 = 864, 38 = 869,
//   39 = ISO 8859-2, 40 = ISO 8859-15, 44 = 1125, 45 to 52 = 1250 to 1258, 53 = RK1048;
//   others are reported and read as 437); 1C 28 43 function 30 selects UTF-8 (2) or single
//   bytes (1); after 1C 26 the multi-byte encoding of 1B 39 n: 0 GBK, 1 UTF-8, 2 BIG5,
//   3 Shift-JIS, 4 EUC-KR. Glyphs come from GNU Unifont, sampled by
//   nearest neighbour: 8-dot glyphs to 12 x 24 (font 0) or 9 x 17 (font 1), 16-dot glyphs to
//   24 x 24 or 18 x 17. Lines feed by the line height (default 32) or the tallest character;
//   a sheet's first line taller than the line height starts below the 8 spare dots of the
//   line height over the 24-dot cell (line height - 24), so its accents have paper above
//   them. An upside-down line (1B 7B 1, as its first character found it) is turned as a
//   whole within the print area.
// - Column bit images (1B 2A m: 0, 1, 32, 33) take their place in the text line; the 8-dot
//   modes print each dot 3 rows tall, the single-density modes each column twice.
// - Barcodes (1D 6B t n data, t 0 to 8 or 65 to 73; for t 0 to 6 also 1D 6B t data 00, told
//   apart by the byte after t: below 20 it is the count n, else the first data character)
//   and QR codes (1D 6B 61 v e n data, e 1 to 4 for L, M, Q, H) use the barcode unit width as
//   module width; readable text (1D 48) in font 1D 66 is centred above or below. PDF417
//   (1D 28 6B, symbol 30) is drawn with its columns, rows, module width, row height, level and
//   truncation; 0 leaves columns, rows or level to the data, and too few rows for the data
//   are added to (and reported). The double QR code (1F 51 02 s ...): s is the module size; per
//   symbol the position is its left dot, the first one-byte parameter sent its level (0 L to 3 H)
//   and the second its version (0: smallest).
// - Page mode: the vertical position is the baseline of text (3 dots above the cell bottom;
//   text that would rise above the page's top moves down until it fits),
//   the bottom row of barcode bars and of stored graphics, the top row of QR codes. Directions
//   1 to 3 turn the page by 270, 180 and 90 degrees when it prints.
// - Label mode: text 1A 54 p3 = character height in dots (below 24: the small font; 48 and up:
//   scaled) and p4 style bits (1 bold, 2 underline, 4 white on black); barcode 1A 30 p3 type,
//   p5 unit width, p6 height; QR 1A 31 00 p3 version, p4 level (1 to 4), p5 module size;
//   PDF417 1A 31 01 with rows, columns and level chosen from the data, 2-dot modules, rows 3
//   modules tall (its five parameters are not read).
//   Label text decodes like receipt text (the code page, or the selected multi-byte encoding).
//   Colour 0 clears dots, any other prints. The label prints as a sheet of the paper's width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zvrender {

// One printed sheet, a dot per byte, row after row: 1 is a black dot, 0 paper.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;

  std::uint8_t At(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x]; }
};

struct RenderOptions {
  int dotWidth = 576;        // 384 for 58 mm paper
  std::string fontPath;      // GNU Unifont .hex file; empty: the system's unifont.hex
  int maxSheetRows = 32000;  // longer sheets, page areas and labels are cut (and reported)
  // When set, each sheet goes here the moment it ends (and TakeSheets returns none), so that
  // a stream of many sheets never holds more than the one being drawn.
  std::function<void(Bitmap sheet)> onSheet;
};

// Something in the stream that could not be drawn: an unknown command, a command cut short,
// a size out of range. The offset counts bytes from the start of the stream.
struct RenderProblem {
  std::size_t offset = 0;
  std::string what;
};

class ReceiptRenderer {
 public:
  explicit ReceiptRenderer(RenderOptions options = {});
  ~ReceiptRenderer();
  ReceiptRenderer(const ReceiptRenderer&) = delete;
  ReceiptRenderer& operator=(const ReceiptRenderer&) = delete;

  // False when the font cannot be read or an option is out of range (the reason is in `error`);
  // the renderer then still draws, with hollow boxes for characters or the option clamped.
  bool Ready(std::string* error = nullptr) const;

  // Takes the next bytes of the stream; a command may be split over several calls.
  void Feed(const std::uint8_t* data, std::size_t size);
  // Ends the stream: a command cut short is reported and dropped, and a sheet with anything
  // on it is finished.
  void Finish();
  // The sheets finished since the last call, oldest first (none when options.onSheet takes
  // them).
  std::vector<Bitmap> TakeSheets();
  const std::vector<RenderProblem>& Problems() const;

  // The decoder's state (RendererState.h), which the command table's handlers work on.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Renders a whole captured stream.
std::vector<Bitmap> RenderStream(const std::uint8_t* data, std::size_t size,
                                 const RenderOptions& options,
                                 std::vector<RenderProblem>* problems = nullptr);

// Writes a sheet as a 1-bit-looking greyscale PNG; false with a reason on failure. The file is
// made beside `path` and renamed over it (StagedFile.h): a `path` that is not a regular file
// is refused.
bool WritePng(const Bitmap& sheet, const std::string& path, std::string* error = nullptr);

// The same PNG written to an open file descriptor.
bool WritePngTo(const Bitmap& sheet, int fd, std::string* error = nullptr);

}  // namespace zvrender
