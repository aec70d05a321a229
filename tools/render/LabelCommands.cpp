// Label mode commands (1A ...): the label page, its text, symbols, shapes and images.
#include <algorithm>

#include "Canvas.h"
#include "RasterForms.h"
#include "RendererState.h"
#include "Symbols.h"

namespace zvrender {

std::size_t ReceiptRenderer::State::LabelCommand(const std::uint8_t* p, std::size_t n) {
  if (n < 2) return kNeedMore;
  std::string text;
  std::size_t used = 0;
  switch (p[1]) {
    case 0x0C:
      if (n < 3) return kNeedMore;
      printer->LabelFeed();
      return 3;
    case 0x5B:
      if (n < 12) return kNeedMore;
      printer->LabelBegin(Le16(p + 3), Le16(p + 5), Le16(p + 7), Le16(p + 9), p[11]);
      return 12;
    case 0x4F:
      if (n < 4) return kNeedMore;
      printer->LabelPrint();
      return 4;
    case 0x54:  // text: x y height style, bytes, 00
      used = Terminated(11, p, n, &text);
      if (used != kNeedMore && used > 11) {
        printer->LabelText(Le16(p + 3), Le16(p + 5), DecodeText(text), Le16(p + 7), Le16(p + 9));
      }
      return used;
    case 0x30: {  // barcode: x y type unit height rotation, data, 00
      used = Terminated(11, p, n, &text);
      if (used == kNeedMore || used == 11) return used;
      BarcodeRequest request;
      request.type = p[7];
      request.unitWidth = p[8] ? p[8] : printer->barcodeUnit;
      request.height = p[9] ? p[9] : printer->barcodeHeight;
      request.data = text;
      std::string readable, problem;
      Bitmap bars = DrawBarcode(request, &readable, &problem);
      if (bars.dots.empty()) {
        Report(problem);
        return used;
      }
      int barsTop = 0;
      printer->LabelDraw(printer->WithReadableText(bars, readable, printer->readablePosition,
                                                   printer->readableFont, &barsTop),
                         Le16(p + 3), Le16(p + 5));
      return used;
    }
    case 0x31: {
      if (n < 3) return kNeedMore;
      if (p[2] == 0x01) {  // PDF417: x y at 6 and 8; the five parameters are not read
        used = Terminated(12, p, n, &text);
        if (used != kNeedMore && used > 12) {
          Pdf417Request request;
          request.moduleWidth = 2;
          std::string problem;
          const Bitmap symbol = DrawPdf417(text, request, &problem, options.dotWidth);
          if (!problem.empty()) Report(problem);
          if (!symbol.dots.empty()) printer->LabelDraw(symbol, Le16(p + 6), Le16(p + 8));
        }
        return used;
      }
      // QR code: version level x y module-size rotation, data, 00
      used = Terminated(11, p, n, &text);
      if (used == kNeedMore || used == 11) return used;
      std::string problem;
      const int level = p[4] >= 1 && p[4] <= 4 ? p[4] - 1 : (p[4] == 0 ? 0 : 3);
      Bitmap symbol = DrawQrCode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                 p[3], level, p[9] ? p[9] : printer->barcodeUnit, &problem);
      if (symbol.dots.empty()) {
        Report(problem);
      } else {
        printer->LabelDraw(symbol, Le16(p + 5), Le16(p + 7));
      }
      return used;
    }
    case 0x5C:
      if (n < 14) return kNeedMore;
      printer->LabelLine(Le16(p + 3), Le16(p + 5), Le16(p + 7), Le16(p + 9), Le16(p + 11), p[13]);
      return 14;
    case 0x2A:
      if (n < 12) return kNeedMore;
      printer->LabelRect(Le16(p + 3), Le16(p + 5), Le16(p + 7), Le16(p + 9), p[11]);
      return 12;
    case 0x26:
      if (n < 14) return kNeedMore;
      printer->LabelBox(Le16(p + 3), Le16(p + 5), Le16(p + 7), Le16(p + 9), Le16(p + 11), p[13]);
      return 14;
    case 0x21:
      return LabelImage(p, n);
    default:
      Report("unknown command 1A " + Hex(p[1]));
      return 2;
  }
}

std::size_t ReceiptRenderer::State::LabelImage(const std::uint8_t* p, std::size_t n) {
  if (n < 3) return kNeedMore;
  bool skipped = false;
  if (p[2] == 0x01) {  // plain: x y width rows 00 00, rows of width / 8 bytes
    if (n < 13) return kNeedMore;
    const std::size_t bytesPerRow = (Le16(p + 7) + 7u) / 8;
    const std::size_t rows = Le16(p + 9);
    const std::size_t total =
        Payload(13, static_cast<std::uint64_t>(bytesPerRow) * rows, n, &skipped);
    if (total != kNeedMore && !skipped) {
      printer->LabelDraw(VisibleRows(p + 13, bytesPerRow, rows), Le16(p + 3), Le16(p + 5));
    }
    return total;
  }
  if (p[2] == 0xFF) {  // JBIG: x y width rows, 32-bit entity length, entity
    if (n < 15) return kNeedMore;
    const std::size_t total = Payload(15, Le32(p + 11), n, &skipped);
    if (total != kNeedMore && !skipped) {
      Bitmap image;
      std::string problem;
      if (!DecodeJbigEntity(p + 15, total - 15, kMaxJbigWidth, options.dotWidth,
                            options.maxSheetRows, &image, &problem)) {
        Report(problem);
      }
      if (image.height > 0) printer->LabelDraw(image, Le16(p + 3), Le16(p + 5));
    }
    return total;
  }
  Report("label image form " + Hex(p[2]) + " is not known");
  return 3;
}

}  // namespace zvrender
