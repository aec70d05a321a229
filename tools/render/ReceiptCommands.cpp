// What the receipt and page mode commands draw: raster forms, column images, barcodes and
// symbols, graphics. The commands themselves are split off the stream by the command table
// (CommandEntries.cpp).
#include <algorithm>

#include "Canvas.h"
#include "RasterForms.h"
#include "RendererState.h"
#include "Symbols.h"

namespace zvrender {

// Draws several QR codes side by side as one block. Each symbol has a 6-byte header of x, length,
// level and version, with x and length big-endian, followed by its data.
std::size_t ReceiptRenderer::State::DoubleQr(const std::uint8_t* p, std::size_t n) {
  if (n < 4) return kNeedMore;
  const std::size_t count = p[2];
  const int moduleSize = p[3];
  // The whole command must be here before anything is drawn.
  std::size_t end = 4;
  // Walks the symbol headers to find the end of the command. Symbols of 10 and 20 data bytes end
  // at 4 + 16 + 26 = 46. The second loop relies on this check and reads without testing n again.
  for (std::size_t i = 0; i < count; ++i) {
    if (n < end + 6) return kNeedMore;
    end += 6 + Be16(p + end + 2);
    if (n < end) return kNeedMore;
  }
  // Each symbol is drawn into the row at once and dropped: only the part on the paper is drawn
  // and the row is at most a sheet tall, so a command of 255 large symbols stays small. The
  // library sends two; past kMaxDoubleQrSymbols the rest are skipped, which bounds the work.
  std::size_t at = 4;
  Bitmap row = MakeBitmap(options.dotWidth, 0);
  if (count > kMaxDoubleQrSymbols) {
    Report("double QR command of " + std::to_string(count) + " symbols: only the first " +
           std::to_string(kMaxDoubleQrSymbols) + " drawn");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const int x = Be16(p + at);
    const std::size_t length = Be16(p + at + 2);
    const int level = std::min<int>(p[at + 4], 3);
    const int version = p[at + 5];
    // Testing x here also keeps the width left for DrawQrCode above zero. A skipped symbol must
    // still move the read position past its data, or the next header would be read from the wrong
    // place.
    if (i >= kMaxDoubleQrSymbols || x >= options.dotWidth) {  // not drawn: nothing of it prints
      at += 6 + length;
      continue;
    }
    std::string problem;
    const Bitmap symbol = DrawQrCode(p + at + 6, length, version, level, moduleSize, &problem,
                                     options.dotWidth - x, options.maxSheetRows);
    if (symbol.dots.empty()) {
      Report(problem);
    } else {
      if (symbol.height > row.height) {
        // Dots are stored row by row and the width stays fixed, so growing the height appends
        // blank rows and leaves the symbols already drawn in place.
        row.height = symbol.height;
        row.dots.resize(static_cast<std::size_t>(row.width) * row.height, 0);
      }
      Blit(row, symbol, x, 0);
    }
    at += 6 + length;
  }
  const int height = row.height;
  if (height > 0) {
    // The row spans the full paper width and the symbols already sit at their own x, so the
    // current alignment is set aside for this one block and then restored for what follows.
    const int saved = printer->alignment;
    printer->alignment = 0;
    printer->PlaceBlock(row, 0);
    printer->alignment = saved;
  }
  return at;
}

// Unpacks rows of packed bits into one byte per dot, the most significant bit leftmost. The caller
// must supply bytesPerRow * rows bytes. The result is a multiple of 8 dots wide, so it can pass
// the paper width by up to 7 dots.
Bitmap ReceiptRenderer::State::VisibleRows(const std::uint8_t* bits, std::size_t bytesPerRow,
                                           std::size_t rows) {
  // Only the dots that can reach the paper are converted.
  const std::size_t keepBytes = std::min<std::size_t>(bytesPerRow, (options.dotWidth + 7u) / 8);
  const std::size_t keepRows = std::min<std::size_t>(rows, options.maxSheetRows);
  // A zero width or height gives an empty bitmap before any dot is addressed.
  if (keepBytes == 0 || keepRows == 0) return Bitmap{};
  Bitmap out = MakeBitmap(static_cast<int>(keepBytes * 8), static_cast<int>(keepRows));
  for (std::size_t y = 0; y < keepRows; ++y) {
    // Steps by the full source row even when only part of it is kept: with 100 bytes per row and a
    // paper of 576 dots, 72 bytes are converted and 28 passed over.
    const std::uint8_t* in = bits + y * bytesPerRow;
    std::uint8_t* row = &out.dots[y * out.width];
    for (std::size_t x = 0; x < keepBytes * 8; ++x)
      row[x] = (in[x / 8] >> (7 - x % 8)) & 1;
  }
  return out;
}

// Column bit images: each column is 8 or 24 dots from top to bottom, the most significant bit
// highest. The 8-dot modes print each dot three rows tall; the single-density modes (0 and 32)
// print each column twice.
void ReceiptRenderer::State::ColumnImage(int mode, std::size_t columns, const std::uint8_t* bits) {
  const int bytesPerColumn = mode >= 32 ? 3 : 1;
  // The cut to the paper width is made before any doubling. The data runs column after column, so
  // the columns to the right are dropped just by stopping early.
  const int shown = static_cast<int>(std::min<std::size_t>(columns, options.dotWidth));
  if (shown == 0) return;
  Bitmap image = MakeBitmap(shown, 8 * bytesPerColumn);
  for (int x = 0; x < shown; ++x) {
    for (int y = 0; y < image.height; ++y) {
      // For a 24-dot column, y = 9 falls in the second byte at bit 6, the second highest.
      const std::uint8_t byte = bits[static_cast<std::size_t>(x) * bytesPerColumn + y / 8];
      image.dots[static_cast<std::size_t>(y) * shown + x] = (byte >> (7 - y % 8)) & 1;
    }
  }
  const bool singleDensity = mode == 0 || mode == 32;
  // 100 columns in mode 0 become 200 dots wide and 24 tall, the same height as the 24-dot modes.
  printer->InlineCell(Enlarge(image, singleDensity ? 2 : 1, bytesPerColumn == 1 ? 3 : 1));
}

void ReceiptRenderer::State::RasterStrip(int mode, std::size_t bytesPerRow, std::size_t rows,
                                         const std::uint8_t* bits) {
  if (bytesPerRow == 0 || rows == 0) return;
  Bitmap strip = VisibleRows(bits, bytesPerRow, rows);
  const int m = DigitOrValue(static_cast<std::uint8_t>(mode));
  if (m < 0 || m > 3) Report("raster mode " + std::to_string(mode) + " is not known");
  // Bit 0 of the mode doubles the width and bit 1 the height, so 3 doubles both. An unknown mode
  // is reported yet still drawn by its low two bits: 5 doubles the width only.
  strip = Enlarge(strip, (m & 1) ? 2 : 1, (m & 2) ? 2 : 1);
  printer->PlaceBlock(strip, 0);
}

// Builds the request from the settings made by earlier commands. A symbol that cannot be drawn is
// reported and leaves the paper untouched.
void ReceiptRenderer::State::Barcode(int type, const std::string& data) {
  BarcodeRequest request;
  request.type = type;
  request.unitWidth = printer->barcodeUnit;
  request.height = printer->barcodeHeight;
  request.data = data;
  std::string readable, problem;
  Bitmap bars = DrawBarcode(request, &readable, &problem);
  if (bars.dots.empty()) {
    Report(problem);
    return;
  }
  int barsTop = 0;
  Bitmap block = printer->WithReadableText(bars, readable, printer->readablePosition,
                                           printer->readableFont, &barsTop);
  // The second argument is the last row of the bars within the block, not of the text: bars that
  // start at row 20 and are 80 tall give 99.
  printer->PlaceBlock(block, barsTop + bars.height - 1);
}

void ReceiptRenderer::State::StoredSymbol(const std::uint8_t* payload, std::size_t size) {
  if (size < 2) {
    Report("symbol command too short");
    return;
  }
  const std::uint8_t kind = payload[0];
  const std::uint8_t function = payload[1];
  const std::uint8_t arg = size > 2 ? payload[2] : 0;
  std::string problem;
  if (kind == 0x31) {  // QR code
    switch (function) {
      case 0x43:
        qrModule = std::clamp<int>(arg, 1, 16);
        return;
      case 0x45:
        qrLevel = std::clamp(arg - 48, 0, 3);
        return;
      case 0x50:
        qrData.assign(reinterpret_cast<const char*>(payload) + std::min<std::size_t>(3, size),
                      size - std::min<std::size_t>(3, size));
        return;
      case 0x51: {
        Bitmap symbol = DrawQrCode(reinterpret_cast<const std::uint8_t*>(qrData.data()),
                                   qrData.size(), 0, qrLevel, qrModule, &problem);
        if (symbol.dots.empty()) {
          Report(problem);
        } else {
          printer->PlaceBlock(symbol, 0);
        }
        return;
      }
      case 0x41:  // model
      case 0x52:  // size query
        return;
      default:
        Report("QR function " + Hex(function) + " is not known");
        return;
    }
  }
  if (kind == 0x30) {  // PDF417
    switch (function) {
      case 0x41:
        pdf.columns = arg;
        return;
      case 0x42:
        pdf.rows = arg;
        return;
      case 0x43:
        pdf.moduleWidth = std::clamp<int>(arg, 1, 8);
        return;
      case 0x44:
        pdf.rowHeight = std::clamp<int>(arg, 1, 8);
        return;
      case 0x45:  // by level (30, then 30 to 38) or by ratio (31, then the ratio in tenths)
        pdf.level = arg == 0x30 && size > 3 && payload[3] >= 0x30 && payload[3] <= 0x38
                        ? payload[3] - 0x30
                        : -1;
        return;
      case 0x46:
        pdf.truncated = arg & 1;
        return;
      case 0x50:
        pdfData.assign(reinterpret_cast<const char*>(payload) + std::min<std::size_t>(3, size),
                       size - std::min<std::size_t>(3, size));
        return;
      case 0x51: {
        Bitmap symbol = DrawPdf417(pdfData, pdf, &problem, options.dotWidth);
        if (!problem.empty()) Report(problem);
        if (!symbol.dots.empty()) printer->PlaceBlock(symbol, 0);
        return;
      }
      case 0x52:  // size query: nothing to draw
        return;
      default:
        Report("PDF417 function " + Hex(function) + " is not known");
        return;
    }
  }
  // Other symbols (MaxiCode, GS1 DataBar, composite, Aztec, DataMatrix): their settings and
  // data take their bytes; printing one is reported.
  static const char* const kOtherSymbols[] = {"MaxiCode", "GS1 DataBar", "composite symbol",
                                              "Aztec code", "DataMatrix"};
  if (function != 0x51) return;
  const std::string name =
      kind >= 0x32 && kind <= 0x36 ? kOtherSymbols[kind - 0x32] : "symbol kind " + Hex(kind);
  Report(name + " not drawn");
}

// Reached through both the 16-bit and the 32-bit length forms. One function stores an image and
// another prints it, so a print relies on an earlier store.
void ReceiptRenderer::State::Graphics(const std::uint8_t* payload, std::size_t size) {
  if (size < 2) {
    Report("graphics command too short");
    return;
  }
  const std::uint8_t function = payload[1];
  if (function == 0x70) {  // store: tone, x scale, y scale, colour, width, height, rows
    if (size < 10) {
      Report("graphics store command too short");
      return;
    }
    const std::size_t width = Le16(payload + 6);
    const std::size_t rows = Le16(payload + 8);
    const std::size_t bytesPerRow = (width + 7) / 8;
    // The size was checked to be at least 10, so the subtraction cannot wrap. A width of 100 dots
    // needs 13 bytes per row, and 50 rows need 650 bytes. On failure the image stored before
    // stays; extra bytes are ignored.
    if (bytesPerRow * rows > size - 10) {
      Report("graphics data shorter than its size");
      return;
    }
    graphics = VisibleRows(payload + 10, bytesPerRow, rows);
    // Only a scale byte of exactly 2 doubles its direction; every other value prints at single
    // size.
    graphics = Enlarge(graphics, payload[3] == 2 ? 2 : 1, payload[4] == 2 ? 2 : 1);
    return;
  }
  if (function == 0x02 || function == 0x32) {  // print the stored graphics
    if (graphics.height == 0) {
      Report("graphics print without stored graphics");
      return;
    }
    // The stored image is kept, so the same graphics can be printed again without being sent
    // again.
    printer->PlaceBlock(graphics, graphics.height - 1);
    return;
  }
  Report("graphics function " + Hex(function) + " skipped");
}

}  // namespace zvrender
