// The label mode commands (SUB = 1A ...) of the command table: the label page, its text,
// symbols, shapes and images. Positions are little-endian 16-bit dots from the page's origin.
#include <algorithm>

#include "CommandTable.h"
#include "RasterForms.h"
#include "Symbols.h"

namespace zvrender {
namespace {

constexpr std::uint8_t SUB = 0x1A;

// Label text, barcode, QR and PDF417 commands: parameters, then text up to a zero.
template <std::size_t kHeader>
std::uint64_t TextCommandLength(RenderState&, Command c) {
  return TerminatedLength(c, kHeader, kMaxTerminatedText);
}

// The text between a command's `header` and its terminating zero; false (reported) when the
// command came without its zero.
bool CommandText(RenderState& s, Command c, std::size_t header, std::string* text) {
  if (c.size == header) {
    s.Report("text of a label command without its terminating zero");
    return false;
  }
  text->assign(reinterpret_cast<const char*>(c.bytes) + header, c.size - header - 1);
  return true;
}

void Text(RenderState& s, Command c) {  // SUB T 01 x y height style text NUL
  std::string text;
  if (!CommandText(s, c, 11, &text)) return;
  s.printer->LabelText(c.Le16At(3), c.Le16At(5), s.DecodeText(text), c.Le16At(7), c.Le16At(9));
}

void Barcode(RenderState& s, Command c) {  // SUB 0 x y type unit height rotation data NUL
  std::string text;
  if (!CommandText(s, c, 11, &text)) return;
  BarcodeRequest request;
  request.type = c[7];
  request.unitWidth = c[8] ? c[8] : s.printer->barcodeUnit;
  request.height = c[9] ? c[9] : s.printer->barcodeHeight;
  request.data = text;
  std::string readable, problem;
  Bitmap bars = DrawBarcode(request, &readable, &problem);
  if (bars.dots.empty()) {
    s.Report(problem);
    return;
  }
  int barsTop = 0;
  s.printer->LabelDraw(s.printer->WithReadableText(bars, readable, s.printer->readablePosition,
                                                   s.printer->readableFont, &barsTop),
                       c.Le16At(3), c.Le16At(5));
}

void QrCode(RenderState& s, Command c) {  // SUB 1 n version level x y module rotation data NUL
  std::string text;
  if (!CommandText(s, c, 11, &text)) return;
  std::string problem;
  const int level = c[4] >= 1 && c[4] <= 4 ? c[4] - 1 : (c[4] == 0 ? 0 : 3);
  Bitmap symbol = DrawQrCode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), c[3],
                             level, c[9] ? c[9] : s.printer->barcodeUnit, &problem);
  if (symbol.dots.empty()) {
    s.Report(problem);
  } else {
    s.printer->LabelDraw(symbol, c.Le16At(5), c.Le16At(7));
  }
}

// SUB 1 01 p3 p5 p4 x y p6 p7 data NUL: rows, columns and level are chosen from the data; the
// five parameters are not read.
void Pdf417(RenderState& s, Command c) {
  std::string text;
  if (!CommandText(s, c, 12, &text)) return;
  Pdf417Request request;
  request.moduleWidth = 2;
  std::string problem;
  const Bitmap symbol = DrawPdf417(text, request, &problem, s.options.dotWidth);
  if (!problem.empty()) s.Report(problem);
  if (!symbol.dots.empty()) s.printer->LabelDraw(symbol, c.Le16At(6), c.Le16At(8));
}

// SUB ! 01 x y width rows 00 00, then rows of width / 8 bytes (rounded up).
std::uint64_t PlainImageLength(RenderState&, Command c) {
  return 13 + static_cast<std::uint64_t>((c.Le16At(7) + 7u) / 8) * c.Le16At(9);
}

void PlainImage(RenderState& s, Command c) {
  const std::size_t bytesPerRow = (c.Le16At(7) + 7u) / 8;
  s.printer->LabelDraw(s.VisibleRows(c.bytes + 13, bytesPerRow, c.Le16At(9)), c.Le16At(3),
                       c.Le16At(5));
}

void JbigImage(RenderState& s, Command c) {  // SUB ! FF x y width rows, 32-bit length, entity
  Bitmap image;
  std::string problem;
  if (!DecodeJbigEntity(c.bytes + 15, c.size - 15, kMaxJbigWidth, s.options.dotWidth,
                        s.options.maxSheetRows, &image, &problem)) {
    s.Report(problem);
  }
  if (image.height > 0) s.printer->LabelDraw(image, c.Le16At(3), c.Le16At(5));
}

const CommandEntry kEntries[] = {
    {Prefix(SUB, 0x0C), "SUB FF n", Fixed(3),
     [](RenderState& s, Command) { s.printer->LabelFeed(); }},
    {Prefix(SUB, '['), "SUB [ n x y width height rotation", Fixed(12),
     [](RenderState& s, Command c) {
       s.printer->LabelBegin(c.Le16At(3), c.Le16At(5), c.Le16At(7), c.Le16At(9), c[11]);
     }},
    {Prefix(SUB, 'O'), "SUB O n p", Fixed(4),
     [](RenderState& s, Command) { s.printer->LabelPrint(); }},
    {Prefix(SUB, 'T'), "SUB T n x y height style text NUL", Measured(11, TextCommandLength<11>),
     Text},
    {Prefix(SUB, '0'), "SUB 0 n x y type unit height rotation data NUL",
     Measured(11, TextCommandLength<11>), Barcode},
    {Prefix(SUB, '1', 0x01), "SUB 1 01 p3 p5 p4 x y p6 p7 data NUL",
     Measured(12, TextCommandLength<12>), Pdf417},
    {Prefix(SUB, '1'), "SUB 1 n version level x y module rotation data NUL",
     Measured(11, TextCommandLength<11>), QrCode},
    {Prefix(SUB, '\\'), "SUB \\ n x0 y0 x1 y1 width colour", Fixed(14),
     [](RenderState& s, Command c) {
       s.printer->LabelLine(c.Le16At(3), c.Le16At(5), c.Le16At(7), c.Le16At(9), c.Le16At(11),
                            c[13]);
     }},
    {Prefix(SUB, '*'), "SUB * n x0 y0 x1 y1 colour", Fixed(12),
     [](RenderState& s, Command c) {
       s.printer->LabelRect(c.Le16At(3), c.Le16At(5), c.Le16At(7), c.Le16At(9), c[11]);
     }},
    {Prefix(SUB, '&'), "SUB & n x0 y0 x1 y1 border colour", Fixed(14),
     [](RenderState& s, Command c) {
       s.printer->LabelBox(c.Le16At(3), c.Le16At(5), c.Le16At(7), c.Le16At(9), c.Le16At(11), c[13]);
     }},
    {Prefix(SUB, '!', 0x01), "SUB ! 01 x y width rows 00 00 d1 ... dk",
     Measured(13, PlainImageLength), PlainImage},
    {Prefix(SUB, '!', 0xFF), "SUB ! FF x y width rows l1 l2 l3 l4 d1 ... dk", Counted(15, 11, 4),
     JbigImage},
    {Prefix(SUB, '!'), "SUB ! m", Fixed(3),
     [](RenderState& s, Command c) {
       s.Report("label image form " + Hex(c[2]) + " is not known");
     }},
};

}  // namespace

CommandList LabelCommandTable() {
  return CommandList{kEntries, sizeof kEntries / sizeof kEntries[0]};
}

}  // namespace zvrender
