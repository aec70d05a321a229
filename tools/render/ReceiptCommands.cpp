// Receipt and page mode commands: the ESC, FS, GS and US families, with the raster forms,
// symbols and graphics they carry.
#include <algorithm>

#include "Canvas.h"
#include "RasterForms.h"
#include "RendererState.h"
#include "Symbols.h"

namespace zvrender {

// Returns how many bytes the command took, or kNeedMore when it has not fully arrived. Consume
// then calls again from the same lead byte once more data is there, so a case must check its
// length before it changes the printer; otherwise a command split between two feeds would act
// twice.
std::size_t ReceiptRenderer::State::Escape(const std::uint8_t* p, std::size_t n) {
  if (n < 2) return kNeedMore;
  const std::uint8_t code = p[1];
  // Commands of two bytes.
  switch (code) {
    case 0x40:  // ESC @
      // The character set and code page belong to the decoder state rather than the printer model,
      // so they are put back here beside the reset.
      printer->Reset();
      multiByte = false;
      codePage = 0;
      return 2;
    case 0x32:
      printer->lineSpacing = 32;
      return 2;
    case 0x69:
    case 0x6D:
      printer->Cut();
      return 2;
    case 0x4C:
      printer->EnterPageMode();
      return 2;
    case 0x53:
      printer->ExitPageMode();
      return 2;
    case 0x0C:
      printer->PrintPage();
      return 2;
    default:
      break;
  }
  // The third byte is asked for only after the two-byte commands have been ruled out. Asking
  // earlier would hold back a cut or page print that ends the stream, and Consume would drop it as
  // cut short.
  if (n < 3) return kNeedMore;
  const std::uint8_t v = p[2];
  TextStyle& style = printer->style;
  switch (code) {
    case 0x61:
      printer->alignment = std::min(DigitOrValue(v), 2);
      return 3;
    case 0x45:
    case 0x47:
      style.bold = v & 1;
      return 3;
    case 0x2D:
      style.underline = std::min(DigitOrValue(v), 2);
      return 3;
    case 0x21:
      // One byte sets all five attributes, so a clear bit turns its attribute off. For example
      // 0x38 has bits 0x08, 0x10 and 0x20 set and gives bold at double height and double width,
      // with font 0 and no underline.
      style.font = v & 1;
      style.bold = v & 0x08;
      style.heightScale = v & 0x10 ? 2 : 1;
      style.widthScale = v & 0x20 ? 2 : 1;
      style.underline = v & 0x80 ? 1 : 0;
      return 3;
    case 0x56:
      style.rotated = v & 1;
      return 3;
    case 0x7B:
      style.upsideDown = v & 1;
      return 3;
    case 0x33:
      printer->lineSpacing = v;
      return 3;
    case 0x4D:
      style.font = DigitOrValue(v) & 1;
      return 3;
    case 0x20:
      style.asciiRightSpacing = v;
      return 3;
    case 0x39:
      // The range check comes before the cast, so the enum receives only 0 to 4. A larger value is
      // reported and the previous encoding stays in force.
      if (v <= 4) {
        encoding = static_cast<MultiByteEncoding>(v);
      } else {
        Report("multi-byte encoding " + std::to_string(v) + " is not known");
      }
      return 3;
    case 0x74:
      codePage = v;
      return 3;
    case 0x64:
      printer->FeedLines(v);
      return 3;
    case 0x4A:
      printer->FeedDots(v);
      return 3;
    case 0x65:
    case 0x4B:
      Report("reverse feed not drawn");
      return 3;
    case 0x54:
      printer->SetPageDirection(DigitOrValue(v));
      return 3;
    case 0x52:  // international character set: the code page table stands
    case 0x55:
    case 0x3D:
    case 0x25:
    case 0x72:
    case 0x3F:
      return 3;
    case 0x63:
      return n < 4 ? kNeedMore : 4;
    case 0x24:
      if (n < 4) return kNeedMore;
      printer->SetX(Le16(p + 2));
      return 4;
    case 0x5C:
      if (n < 4) return kNeedMore;
      // The offset is signed: 0xFFF6 read as 16 bits is 65526 and becomes -10 through the cast, a
      // move to the left.
      printer->MoveX(static_cast<std::int16_t>(Le16(p + 2)));
      return 4;
    case 0x42:
      return n < 4 ? kNeedMore : 4;
    case 0x70:
      return n < 5 ? kNeedMore : 5;
    case 0x57:
      if (n < 10) return kNeedMore;
      printer->SetPageArea(Le16(p + 2), Le16(p + 4), Le16(p + 6), Le16(p + 8));
      return 10;
    case 0x44: {  // tab positions, up to 32, ending with a zero
      // The search covers the 32 positions plus one byte for the zero, p[2] to p[34]. Positions 8,
      // 16 and a zero take 5 bytes in all. If 33 bytes hold no zero, the command is taken to end
      // after 32 positions and p[34] starts the next one. The positions themselves are not stored.
      const std::size_t limit = std::min<std::size_t>(n, 2 + 33);
      for (std::size_t i = 2; i < limit; ++i) {
        if (p[i] == 0) return i + 1;
      }
      if (limit < 2 + 33) return kNeedMore;
      return 2 + 32;
    }
    case 0x2A: {  // bit image in columns
      if (n < 5) return kNeedMore;
      const std::size_t columns = Le16(p + 3);
      // Modes 0 and 1 carry one byte per column, modes 32 and 33 carry three. Any other mode gives
      // 0, which marks the size as unknown: only three bytes are consumed and decoding goes on
      // with the column count.
      const std::size_t perColumn = (v == 0 || v == 1) ? 1 : (v == 32 || v == 33) ? 3 : 0;
      if (perColumn == 0) {
        Report("bit image mode " + std::to_string(v) + " is not known");
        return 3;
      }
      if (columns > static_cast<std::size_t>(options.dotWidth)) {
        Report("bit image wider than the paper is cut off");
      }
      bool skipped = false;
      // In mode 33 a width of 100 columns makes a payload of 300 bytes and a command of 305. When
      // the payload is skipped, total is just the 5 header bytes and the data may not be in the
      // buffer, so it must not be drawn.
      const std::size_t total = Payload(5, columns * perColumn, n, &skipped);
      if (total != kNeedMore && !skipped) ColumnImage(v, columns, p + 5);
      return total;
    }
    default:
      Report("unknown command 1B " + Hex(code));
      return 2;
  }
}

// Switches multi-byte text on and off and sets the style of such text. Follows the same contract
// as Escape: bytes used, or kNeedMore with nothing changed yet.
std::size_t ReceiptRenderer::State::FileSeparator(const std::uint8_t* p, std::size_t n) {
  if (n < 2) return kNeedMore;
  switch (p[1]) {
    case 0x26:
      multiByte = true;
      return 2;
    case 0x2E:
      multiByte = false;
      return 2;
    default:
      break;
  }
  if (n < 3) return kNeedMore;
  const std::uint8_t v = p[2];
  TextStyle& style = printer->style;
  switch (p[1]) {
    case 0x2D:
      style.underline = std::min(DigitOrValue(v), 2);
      return 3;
    case 0x21:
      // The bits differ from those of ESC 0x21: here 0x04 doubles the width and 0x08 the height,
      // so 0x0C doubles both. Bold and font are left as they were.
      style.widthScale = v & 0x04 ? 2 : 1;
      style.heightScale = v & 0x08 ? 2 : 1;
      style.underline = v & 0x80 ? 1 : 0;
      return 3;
    case 0x57:
      style.widthScale = style.heightScale = (v & 1) ? 2 : 1;
      return 3;
    case 0x43:
      return 3;
    case 0x53:
      if (n < 4) return kNeedMore;
      style.kanjiLeftSpacing = v;
      style.kanjiRightSpacing = p[3];
      return 4;
    case 0x70:
      if (n < 4) return kNeedMore;
      Report("stored image not drawn");
      return 4;
    default:
      Report("unknown command 1C " + Hex(p[1]));
      return 2;
  }
}

// Handles sizes, margins, barcodes, cuts and the graphics forms. Commands that draw nothing still
// return their exact length, because a wrong count would make their arguments print as text or run
// as commands.
std::size_t ReceiptRenderer::State::GroupSeparator(const std::uint8_t* p, std::size_t n) {
  if (n < 2) return kNeedMore;
  const std::uint8_t code = p[1];
  if (code == 0x0C || code == 0x3A) return 2;  // next black mark; macro definition
  if (n < 3) return kNeedMore;
  const std::uint8_t v = p[2];
  bool skipped = false;
  switch (code) {
    case 0x21:
      // The high half of the byte is the width and the low half the height, each masked to three
      // bits and stored one higher, so scales run from 1 to 8. For example 0x23 gives width 3 and
      // height 4.
      printer->style.widthScale = ((v >> 4) & 7) + 1;
      printer->style.heightScale = (v & 7) + 1;
      return 3;
    case 0x42:
      printer->style.inverse = v & 1;
      return 3;
    case 0x77:
      if (v < 1 || v > 16) Report("barcode unit width " + std::to_string(v) + " out of range");
      // An out-of-range width is reported but still used after clamping, so 0 becomes 1 and 20
      // becomes 16. The QR command 1D 6B 61 below takes its module size from this same value.
      printer->barcodeUnit = std::clamp<int>(v, 1, 16);
      return 3;
    case 0x68:
      printer->barcodeHeight = std::max<int>(v, 1);
      return 3;
    case 0x48:
      printer->readablePosition = DigitOrValue(v) & 3;
      return 3;
    case 0x66:
      printer->readableFont = DigitOrValue(v) & 1;
      return 3;
    case 0x61:
    case 0x72:
    case 0x49:
    case 0x54:
    case 0x62:
    case 0x45:
    case 0x2F:
    case 0x6A:
      return 3;
    case 0x4C:
      if (n < 4) return kNeedMore;
      printer->leftMargin = Le16(p + 2);
      return 4;
    case 0x57:
      if (n < 4) return kNeedMore;
      printer->printWidth = Le16(p + 2);
      return 4;
    case 0x24:
      if (n < 4) return kNeedMore;
      printer->SetY(Le16(p + 2));
      return 4;
    case 0x5C:
      if (n < 4) return kNeedMore;
      printer->MoveY(static_cast<std::int16_t>(Le16(p + 2)));
      return 4;
    case 0x50:
      return n < 4 ? kNeedMore : 4;
    case 0x5E:
      return n < 5 ? kNeedMore : 5;
    case 0x56:
      if (v == 0 || v == 1 || v == 0x30 || v == 0x31) {
        printer->Cut();
        return 3;
      }
      if (v == 0x41 || v == 0x42 || v == 0x61 || v == 0x62 || v == 0x67 || v == 0x68) {
        if (n < 4) return kNeedMore;
        // These modes carry a feed distance in a fourth byte. The feed comes before the cut so
        // that the blank dots end up on the sheet being cut off.
        printer->FeedDots(p[3]);
        printer->Cut();
        return 4;
      }
      Report("cut mode " + std::to_string(v) + " is not known");
      return 3;
    case 0x6B: {
      if (v == 0x61) {  // QR code: version, level, length, data
        // The QR form has a header of 7 bytes with a 16-bit length, unlike the other symbols under
        // this code, whose header is 4 bytes with a one-byte length. It must be told apart before
        // p[3] is read as a length.
        if (n < 7) return kNeedMore;
        const std::size_t length = Le16(p + 5);
        if (n < 7 + length) return kNeedMore;
        std::string problem;
        // Levels 1 to 4 become 0 to 3 for DrawQrCode. A 0 is taken as the lowest level and a value
        // above 4 as the highest, so the result stays within 0 to 3.
        const int level = p[4] >= 1 && p[4] <= 4 ? p[4] - 1 : (p[4] == 0 ? 0 : 3);
        Bitmap symbol = DrawQrCode(p + 7, length, p[3], level, printer->barcodeUnit, &problem);
        if (symbol.dots.empty()) {
          Report(problem);
        } else {
          printer->PlaceBlock(symbol, 0);
        }
        return 7 + length;
      }
      if (n < 4) return kNeedMore;
      const std::size_t length = p[3];
      if (n < 4 + length) return kNeedMore;
      Barcode(v, std::string(reinterpret_cast<const char*>(p + 4), length));
      return 4 + length;
    }
    case 0x76: {  // raster strip
      if (n < 8) return kNeedMore;
      if (v != 0x30) {
        Report("raster command 1D 76 " + Hex(v) + " is not known");
        return 2;
      }
      const std::size_t bytesPerRow = Le16(p + 4);
      const std::size_t rows = Le16(p + 6);
      // 48 bytes per row and 24 rows make 1152 bytes of data and a command of 1160. An oversized
      // strip returns its 8 header bytes, and Consume drops the rest as it arrives.
      const std::size_t total =
          Payload(8, static_cast<std::uint64_t>(bytesPerRow) * rows, n, &skipped);
      if (total != kNeedMore && !skipped) RasterStrip(p[3], bytesPerRow, rows, p + 8);
      return total;
    }
    case 0x27: {  // horizontal line segments of one row
      const std::size_t count = v;
      // Each segment is two 16-bit numbers, so two segments make a command of 11 bytes. A count of
      // 0 is complete after three bytes and passes on an empty list.
      if (n < 3 + 4 * count) return kNeedMore;
      std::vector<std::pair<int, int>> segments;
      for (std::size_t i = 0; i < count; ++i) {
        segments.emplace_back(Le16(p + 3 + 4 * i), Le16(p + 5 + 4 * i));
      }
      printer->HorizontalLines(segments);
      return 3 + 4 * count;
    }
    case 0x38: {  // graphics with a 32-bit length
      if (n < 7) return kNeedMore;
      const std::size_t total = Payload(7, Le32(p + 3), n, &skipped);
      // When the payload is skipped, total covers the header only, so there is nothing for
      // Graphics to read and the early return is required.
      if (total == kNeedMore || skipped) return total;
      if (v == 0x4C) {
        Graphics(p + 7, total - 7);
      } else {
        Report("graphics command 1D 38 " + Hex(v) + " skipped");
      }
      return total;
    }
    case 0x28: {  // commands with a 16-bit length
      if (n < 5) return kNeedMore;
      const std::size_t length = Le16(p + 3);
      // A 16-bit length caps the payload at 65535 bytes, so the command simply waits until it is
      // whole and needs no skipping. The length is honoured for unknown functions too, which keeps
      // the stream in step after them.
      if (n < 5 + length) return kNeedMore;
      switch (v) {
        case 0x6B:
          StoredSymbol(p + 5, length);
          break;
        case 0x4C:
          Graphics(p + 5, length);
          break;
        case 0x41:
        case 0x43:
        case 0x44:
        case 0x45:
        case 0x46:
        case 0x48:
        case 0x4B:
        case 0x4D:
        case 0x4E:
        case 0x50:
        case 0x51:
        case 0x7A:
          break;  // settings and queries: nothing to draw
        default:
          Report("unknown command 1D 28 " + Hex(v) + " skipped");
      }
      return 5 + length;
    }
    case 0x2A: {  // downloaded bit image definition
      if (n < 4) return kNeedMore;
      // The two size bytes count blocks of 8 bytes: 2 by 3 gives 48 bytes of data and a command of
      // 52.
      const std::size_t total = Payload(4, static_cast<std::uint64_t>(v) * p[3] * 8, n, &skipped);
      if (total != kNeedMore && !skipped) Report("downloaded bit image not drawn");
      return total;
    }
    default:
      Report("unknown command 1D " + Hex(code));
      return 2;
  }
}

// Handles the printer's own extensions. Settings are measured and passed over; run-length rows,
// JBIG strips, rectangles and double QR codes are drawn. The result follows the same contract as
// Escape.
std::size_t ReceiptRenderer::State::UnitSeparator(const std::uint8_t* p, std::size_t n) {
  if (n < 2) return kNeedMore;
  switch (p[1]) {
    case 0x63:  // calibrate the label sensor
      return 2;
    case 0x1B: {  // black-mark settings
      if (n < 4) return kNeedMore;
      if (p[2] == 0x1F && p[3] == 0x80) return n < 8 ? kNeedMore : 8;
      if (p[2] == 0x1F && p[3] == 0x81) return n < 9 ? kNeedMore : 9;
      Report("unknown command 1F 1B " + Hex(p[2]) + " " + Hex(p[3]));
      return 4;
    }
    case 0x53: {  // hardware settings packet: header, value count, values, checksum
      if (n < 11) return kNeedMore;
      // With 4 values the packet is 11 + 4 + 1 = 16 bytes long. The count sits in p[10], which is
      // why 11 bytes must be there first.
      const std::size_t total = 11 + static_cast<std::size_t>(p[10]) + 1;
      return n < total ? kNeedMore : total;
    }
    case 0x51:
      return DoubleQr(p, n);
    case 0x28: {
      if (n < 5) return kNeedMore;
      const std::size_t length = Le16(p + 3);
      if (n < 5 + length) return kNeedMore;
      const std::uint8_t* payload = p + 5;
      switch (p[2]) {
        case 0x73:  // print speed
        case 0x4C:  // label mode on or off
          break;
        case 0x50: {  // one run-length row
          std::vector<std::uint8_t> row;
          std::string problem;
          // A payload of 04 FF 03 00 02 expands to FF FF FF 00 00, which is one row of 40 dots,
          // cut by VisibleRows to the paper width.
          if (!DecodeRunLengthRow(payload, length, &row, &problem)) {
            Report(problem);
          } else {
            printer->PlaceBlock(VisibleRows(row.data(), row.size(), 1), 0);
          }
          break;
        }
        case 0x4A: {  // one JBIG strip
          if (length < 3) {
            Report("JBIG strip without its header");
            break;
          }
          Bitmap strip;
          std::string problem;
          // The first three payload bytes are the strip's own header, with the row count in the
          // third; the JBIG entity starts after them. Width beyond the paper and rows beyond a
          // sheet are dropped while decoding.
          const bool whole =
              DecodeJbigEntity(payload + 3, length - 3, kMaxJbigWidth, options.dotWidth,
                               options.maxSheetRows, &strip, &problem);
          if (!whole) Report(problem);
          // The row count is compared only after a full decode, since a failed one has already
          // been reported and would naturally fall short.
          if (whole && strip.height != payload[2])
            Report("JBIG strip rows differ from its command");
          // This does not depend on whole: rows decoded before a fault are still printed.
          if (strip.height > 0) printer->PlaceBlock(strip, 0);
          break;
        }
        case 0x52:  // rectangle: corners big-endian, colour
          if (length < 9) {
            Report("rectangle command too short");
            break;
          }
          printer->Rectangle(Be16(payload), Be16(payload + 2), Be16(payload + 4), Be16(payload + 6),
                             payload[8]);
          break;
        default:
          Report("unknown command 1F 28 " + Hex(p[2]) + " skipped");
      }
      return 5 + length;
    }
    default:
      Report("unknown command 1F " + Hex(p[1]));
      return 2;
  }
}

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

// Symbols are made in steps: separate commands store the size, level and data in the state, and
// function 0x51 draws from what is stored. The data is not cleared after printing, so a second
// print command repeats the symbol.
void ReceiptRenderer::State::StoredSymbol(const std::uint8_t* payload, std::size_t size) {
  if (size < 2) {
    Report("symbol command too short");
    return;
  }
  const std::uint8_t kind = payload[0];
  const std::uint8_t function = payload[1];
  // A missing argument counts as 0, which the clamps below turn into the smallest allowed setting.
  const std::uint8_t arg = size > 2 ? payload[2] : 0;
  std::string problem;
  if (kind == 0x31) {  // QR code
    switch (function) {
      case 0x43:
        qrModule = std::clamp<int>(arg, 1, 16);
        return;
      case 0x45:
        // The level arrives as a digit character: 48 to 51 become 0 to 3, and values outside that
        // range go to the nearer end.
        qrLevel = std::clamp(arg - 48, 0, 3);
        return;
      case 0x50:
        // The data starts after kind, function and one more byte. The minimum keeps a two-byte
        // payload from giving a negative length; it stores empty data instead.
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
      default:
        return;  // model and size queries: nothing to draw
    }
  }
  if (kind == 0x30) {  // PDF417: a labelled box of about the symbol's size
    switch (function) {
      case 0x41:
        pdfColumns = arg;
        return;
      case 0x42:
        pdfRows = arg;
        return;
      case 0x43:
        pdfModule = std::clamp<int>(arg, 1, 8);
        return;
      case 0x44:
        pdfRowHeight = std::clamp<int>(arg, 1, 8);
        return;
      case 0x50:
        pdfData.assign(reinterpret_cast<const char*>(payload) + std::min<std::size_t>(3, size),
                       size - std::min<std::size_t>(3, size));
        return;
      case 0x51: {
        // Zero columns or rows leave the choice to the printer, so fixed sizes stand in. With 4
        // columns, 10 rows, module 2 and row height 3, the box is (4 * 17 + 69) * 2 = 274 by 60
        // dots.
        const int columns = pdfColumns > 0 ? pdfColumns : 4;
        const int rows = pdfRows > 0 ? pdfRows : 10;
        printer->PlaceBlock(printer->Placeholder((columns * 17 + 69) * pdfModule,
                                                 rows * pdfRowHeight * pdfModule, "PDF417"),
                            0);
        return;
      }
      default:
        return;
    }
  }
  Report("symbol kind " + Hex(kind) + " is not known");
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
