// The entries of the command table: every receipt and page mode command the renderer reads,
// named as the printer manuals name them, with its length rule and what the printer does.
// Commands that only change a printer setting the drawing does not show take their bytes and
// do nothing.
#include <algorithm>

#include "CommandTable.h"
#include "RasterForms.h"
#include "Symbols.h"

namespace zvrender {
namespace {

constexpr std::uint8_t ESC = 0x1B, FS = 0x1C, GS = 0x1D, US = 0x1F, DLE = 0x10, DC2 = 0x12;

void Nothing(RenderState&, Command) {}

// Measures of the commands whose length is not a single count.

// ESC * m nL nH: 1 byte per column in the 8-dot modes, 3 in the 24-dot modes.
std::uint64_t ColumnImageLength(RenderState&, Command c) {
  const std::uint8_t mode = c[2];
  const std::uint64_t perColumn = (mode == 0 || mode == 1) ? 1 : (mode == 32 || mode == 33) ? 3 : 0;
  if (perColumn == 0) return 3;  // an unknown mode: its parameters cannot be trusted
  return 5 + perColumn * c.Le16At(3);
}

// ESC D n1 ... nk NUL: up to 32 tab positions.
std::uint64_t TabPositionsLength(RenderState&, Command c) {
  const std::size_t limit = std::min<std::size_t>(c.size, 2 + 33);
  for (std::size_t i = 2; i < limit; ++i) {
    if (c[i] == 0) return i + 1;
  }
  return limit < 2 + 33 ? kNeedMore : 2 + 32;
}

// ESC & y c1 c2, then per character from c1 to c2 its width x and y x x bytes of columns.
std::uint64_t UserCharactersLength(RenderState&, Command c) {
  const std::size_t height = c[2];
  if (c[4] < c[3]) return 5;  // no characters
  std::uint64_t end = 5;
  for (int code = c[3]; code <= c[4]; ++code) {
    if (c.size <= end) return kNeedMore;
    end += 1 + height * c[static_cast<std::size_t>(end)];
  }
  return end;
}

// GS V m [n]: the feed-and-cut forms carry a feed amount.
bool CutFeeds(std::uint8_t mode) {
  return mode == 0x41 || mode == 0x42 || mode == 0x61 || mode == 0x62 || mode == 0x67 ||
         mode == 0x68;
}
std::uint64_t CutLength(RenderState&, Command c) {
  return CutFeeds(c[2]) ? 4 : 3;
}

// GS k m d1 ... dk NUL (m 0 to 6) or GS k m n d1 ... dn. Types 0 to 6 come in both forms:
// the data of those symbologies are printable characters, so a first byte below 20 is the
// length of the counted form (the form the library sends), anything else starts the data of
// the NUL-terminated form.
constexpr std::size_t kMaxTerminatedBarcode = 255;

bool TerminatedBarcode(Command c) {
  return c[2] <= 6 && c.size > 3 && c[3] >= 0x20;
}

std::uint64_t BarcodeLength(RenderState&, Command c) {
  if (c.size < 4) return kNeedMore;
  if (!TerminatedBarcode(c)) return 4 + static_cast<std::uint64_t>(c[3]);
  return TerminatedLength(c, 3, kMaxTerminatedBarcode);
}

// GS v 0 m xL xH yL yH d1 ... dk: x bytes per row, y rows.
std::uint64_t RasterStripLength(RenderState&, Command c) {
  return 8 + static_cast<std::uint64_t>(c.Le16At(4)) * c.Le16At(6);
}

// GS * x y d1 ... dk: x times 8 columns of y bytes.
std::uint64_t DownloadedImageLength(RenderState&, Command c) {
  return 4 + static_cast<std::uint64_t>(c[2]) * c[3] * 8;
}

// US Q 02 s then per symbol: position (2), length (2), two parameters, data.
std::uint64_t DoubleQrLength(RenderState&, Command c) {
  std::uint64_t end = 4;
  for (std::size_t i = 0; i < c[2]; ++i) {
    if (c.size < end + 6) return kNeedMore;
    end += 6 + Be16(c.bytes + end + 2);
  }
  return end;
}

// Handlers of more than a line or two.

void SelectPrintMode(RenderState& s, Command c) {  // ESC ! n
  TextStyle& style = s.printer->style;
  const std::uint8_t v = c[2];
  style.font = v & 1;
  style.bold = v & 0x08;
  style.heightScale = v & 0x10 ? 2 : 1;
  style.widthScale = v & 0x20 ? 2 : 1;
  style.underline = v & 0x80 ? 1 : 0;
}

void ColumnImage(RenderState& s, Command c) {  // ESC * m nL nH d1 ... dk
  const std::uint8_t mode = c[2];
  if (c.size == 3) {
    s.Report("bit image mode " + std::to_string(mode) + " is not known");
    return;
  }
  const std::size_t columns = c.Le16At(3);
  if (columns > static_cast<std::size_t>(s.options.dotWidth)) {
    s.Report("bit image wider than the paper is cut off");
  }
  s.ColumnImage(mode, columns, c.bytes + 5);
}

void SelectMultiByteEncoding(RenderState& s, Command c) {  // ESC 9 n
  if (c[2] <= 4) {
    s.encoding = static_cast<MultiByteEncoding>(c[2]);
  } else {
    s.Report("multi-byte encoding " + std::to_string(c[2]) + " is not known");
  }
}

void SelectCodePage(RenderState& s, Command c) {  // ESC t n
  s.codePage = c[2];
  if (!TextDecoder::KnowsCodePage(c[2])) {
    s.Report("code page " + std::to_string(c[2]) + " is not known: its text is read as 437");
  }
}

void SelectFsPrintMode(RenderState& s, Command c) {  // FS ! n
  TextStyle& style = s.printer->style;
  style.widthScale = c[2] & 0x04 ? 2 : 1;
  style.heightScale = c[2] & 0x08 ? 2 : 1;
  style.underline = c[2] & 0x80 ? 1 : 0;
}

// FS ( C function 30: 1 (or '1') single-byte text in the code page, 2 (or '2') UTF-8.
void SelectCharacterEncoding(RenderState& s, Command c) {
  if (c.size < 7 || c[5] != 0x30) {
    s.Report("FS ( C function " + (c.size > 5 ? Hex(c[5]) : std::string("without a number")) +
             " is not known");
    return;
  }
  const int m = DigitOrValue(c[6]);
  if (m == 1) {
    s.multiByte = false;
  } else if (m == 2) {
    s.multiByte = true;
    s.encoding = MultiByteEncoding::kUtf8;
  } else {
    s.Report("character encoding " + std::to_string(m) + " is not known");
  }
}

void Cut(RenderState& s, Command c) {  // GS V m [n]
  const std::uint8_t mode = c[2];
  if (mode == 0 || mode == 1 || mode == 0x30 || mode == 0x31) {
    s.printer->Cut();
  } else if (CutFeeds(mode)) {
    s.printer->FeedDots(c[3]);
    s.printer->Cut();
  } else {
    s.Report("cut mode " + std::to_string(mode) + " is not known");
  }
}

void BarcodeUnitWidth(RenderState& s, Command c) {  // GS w n
  const std::uint8_t v = c[2];
  if (v < 1 || v > 16) s.Report("barcode unit width " + std::to_string(v) + " out of range");
  s.printer->barcodeUnit = std::clamp<int>(v, 1, 16);
}

void NativeQrCode(RenderState& s, Command c) {  // GS k a v e nL nH d1 ... dn
  std::string problem;
  const std::uint8_t e = c[4];
  const int level = e >= 1 && e <= 4 ? e - 1 : (e == 0 ? 0 : 3);
  Bitmap symbol =
      DrawQrCode(c.bytes + 7, c.size - 7, c[3], level, s.printer->barcodeUnit, &problem);
  if (symbol.dots.empty()) {
    s.Report(problem);
  } else {
    s.printer->PlaceBlock(symbol, 0);
  }
}

void Barcode(RenderState& s, Command c) {  // GS k m [n] d1 ... dk [NUL]
  const auto* data = reinterpret_cast<const char*>(c.bytes);
  if (c.size == 3) {
    s.Report("barcode data without its terminating NUL in the first " +
             std::to_string(kMaxTerminatedBarcode) + " bytes");
  } else if (TerminatedBarcode(c)) {
    s.Barcode(c[2], std::string(data + 3, c.size - 4));
  } else {
    s.Barcode(c[2], std::string(data + 4, c.size - 4));
  }
}

void RasterStrip(RenderState& s, Command c) {  // GS v 0 m xL xH yL yH d1 ... dk
  s.RasterStrip(c[3], c.Le16At(4), c.Le16At(6), c.bytes + 8);
}

void LineSegments(RenderState& s, Command c) {  // GS ' n x1L x1H x2L x2H ...
  std::vector<std::pair<int, int>> segments;
  for (std::size_t i = 0; i < c[2]; ++i) {
    segments.emplace_back(c.Le16At(3 + 4 * i), c.Le16At(5 + 4 * i));
  }
  s.printer->HorizontalLines(segments);
}

void FunctionSkipped(RenderState& s, Command c) {  // ESC/FS/GS/US ( fn pL pH ...
  s.Report("unknown command " + Hex(c[0]) + " 28 " + Hex(c[2]) + " skipped");
}

void RunLengthRow(RenderState& s, Command c) {  // US ( P pL pH d1 ... dk
  std::vector<std::uint8_t> row;
  std::string problem;
  if (!DecodeRunLengthRow(c.bytes + 5, c.size - 5, &row, &problem)) {
    s.Report(problem);
  } else {
    s.printer->PlaceBlock(s.VisibleRows(row.data(), row.size(), 1), 0);
  }
}

void JbigStrip(RenderState& s, Command c) {  // US ( J pL pH d1 ... dk
  const std::uint8_t* payload = c.bytes + 5;
  const std::size_t length = c.size - 5;
  if (length < 3) {
    s.Report("JBIG strip without its header");
    return;
  }
  Bitmap strip;
  std::string problem;
  const bool whole = DecodeJbigEntity(payload + 3, length - 3, kMaxJbigWidth, s.options.dotWidth,
                                      s.options.maxSheetRows, &strip, &problem);
  if (!whole) s.Report(problem);
  if (whole && strip.height != payload[2]) s.Report("JBIG strip rows differ from its command");
  if (strip.height > 0) s.printer->PlaceBlock(strip, 0);
}

void Rectangle(RenderState& s, Command c) {  // US ( R pL pH corners (big-endian), colour
  const std::uint8_t* payload = c.bytes + 5;
  if (c.size - 5 < 9) {
    s.Report("rectangle command too short");
    return;
  }
  s.printer->Rectangle(Be16(payload), Be16(payload + 2), Be16(payload + 4), Be16(payload + 6),
                       payload[8]);
}

const CommandEntry kEntries[] = {
    // ESC: text, spacing, feeding, positions, page mode.
    {Prefix(ESC, '@'), "ESC @", Fixed(2),
     [](RenderState& s, Command) {
       s.printer->Reset();
       s.multiByte = false;
       s.codePage = 0;
     }},
    {Prefix(ESC, '2'), "ESC 2", Fixed(2),
     [](RenderState& s, Command) { s.printer->lineSpacing = 32; }},
    {Prefix(ESC, '3'), "ESC 3 n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->lineSpacing = c[2]; }},
    {Prefix(ESC, 'i'), "ESC i", Fixed(2), [](RenderState& s, Command) { s.printer->Cut(); }},
    {Prefix(ESC, 'm'), "ESC m", Fixed(2), [](RenderState& s, Command) { s.printer->Cut(); }},
    {Prefix(ESC, 'L'), "ESC L", Fixed(2),
     [](RenderState& s, Command) { s.printer->EnterPageMode(); }},
    {Prefix(ESC, 'S'), "ESC S", Fixed(2),
     [](RenderState& s, Command) { s.printer->ExitPageMode(); }},
    {Prefix(ESC, 0x0C), "ESC FF", Fixed(2),
     [](RenderState& s, Command) { s.printer->PrintPage(); }},
    {Prefix(ESC, 'a'), "ESC a n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->alignment = std::min(DigitOrValue(c[2]), 2); }},
    {Prefix(ESC, 'E'), "ESC E n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.bold = c[2] & 1; }},
    {Prefix(ESC, 'G'), "ESC G n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.bold = c[2] & 1; }},
    {Prefix(ESC, '-'), "ESC - n", Fixed(3),
     [](RenderState& s, Command c) {
       s.printer->style.underline = std::min(DigitOrValue(c[2]), 2);
     }},
    {Prefix(ESC, '!'), "ESC ! n", Fixed(3), SelectPrintMode},
    {Prefix(ESC, 'V'), "ESC V n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.rotated = c[2] & 1; }},
    {Prefix(ESC, '{'), "ESC { n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.upsideDown = c[2] & 1; }},
    {Prefix(ESC, 'M'), "ESC M n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.font = DigitOrValue(c[2]) & 1; }},
    {Prefix(ESC, ' '), "ESC SP n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.asciiRightSpacing = c[2]; }},
    {Prefix(ESC, '9'), "ESC 9 n", Fixed(3), SelectMultiByteEncoding},
    {Prefix(ESC, 't'), "ESC t n", Fixed(3), SelectCodePage},
    {Prefix(ESC, 'd'), "ESC d n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->FeedLines(c[2]); }},
    {Prefix(ESC, 'J'), "ESC J n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->FeedDots(c[2]); }},
    {Prefix(ESC, 'e'), "ESC e n", Fixed(3),
     [](RenderState& s, Command) { s.Report("reverse feed not drawn"); }},
    {Prefix(ESC, 'K'), "ESC K n", Fixed(3),
     [](RenderState& s, Command) { s.Report("reverse feed not drawn"); }},
    {Prefix(ESC, 'T'), "ESC T n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->SetPageDirection(DigitOrValue(c[2])); }},
    // The international character set: the code page's table stands.
    {Prefix(ESC, 'R'), "ESC R n", Fixed(3), Nothing},
    {Prefix(ESC, 'U'), "ESC U n", Fixed(3), Nothing},    // unidirectional printing
    {Prefix(ESC, '='), "ESC = n", Fixed(3), Nothing},    // peripheral device
    {Prefix(ESC, '%'), "ESC % n", Fixed(3), Nothing},    // user-defined characters on or off
    {Prefix(ESC, 'r'), "ESC r n", Fixed(3),
     [](RenderState& s, Command c) {
       if (DigitOrValue(c[2]) & 1) s.Report("second print colour drawn in black");
     }},
    {Prefix(ESC, '?'), "ESC ? n", Fixed(3), Nothing},    // cancel a user-defined character
    {Prefix(ESC, 'c'), "ESC c x n", Fixed(4), Nothing},  // paper sensors and panel buttons
    {Prefix(ESC, '$'), "ESC $ nL nH", Fixed(4),
     [](RenderState& s, Command c) { s.printer->SetX(c.Le16At(2)); }},
    {Prefix(ESC, '\\'), "ESC \\ nL nH", Fixed(4),
     [](RenderState& s, Command c) { s.printer->MoveX(static_cast<std::int16_t>(c.Le16At(2))); }},
    {Prefix(ESC, 'B'), "ESC B n t", Fixed(4), Nothing},      // buzzer
    {Prefix(ESC, 'p'), "ESC p m t1 t2", Fixed(5), Nothing},  // cash drawer pulse
    {Prefix(ESC, 'W'), "ESC W xL xH yL yH dxL dxH dyL dyH", Fixed(10),
     [](RenderState& s, Command c) {
       s.printer->SetPageArea(c.Le16At(2), c.Le16At(4), c.Le16At(6), c.Le16At(8));
     }},
    {Prefix(ESC, '&'), "ESC & y c1 c2 [x1 d1 ... d(y x x1)] ...", Measured(5, UserCharactersLength),
     [](RenderState& s, Command) {
       s.Report("user-defined characters not drawn: the font's glyphs print");
     }},
    {Prefix(ESC, 'D'), "ESC D n1 ... nk NUL", Measured(2, TabPositionsLength), Nothing},
    {Prefix(ESC, '*'), "ESC * m nL nH d1 ... dk", Measured(5, ColumnImageLength), ColumnImage},
    {Prefix(ESC, '(', 'A'), "ESC ( A pL pH n m t1 t2", Counted(5, 3, 2), Nothing},  // buzzer
    {Prefix(ESC, '('), "ESC ( fn pL pH ...", Counted(5, 3, 2), FunctionSkipped},

    // FS: multi-byte characters.
    {Prefix(FS, '&'), "FS &", Fixed(2), [](RenderState& s, Command) { s.multiByte = true; }},
    {Prefix(FS, '.'), "FS .", Fixed(2), [](RenderState& s, Command) { s.multiByte = false; }},
    {Prefix(FS, '-'), "FS - n", Fixed(3),
     [](RenderState& s, Command c) {
       s.printer->style.underline = std::min(DigitOrValue(c[2]), 2);
     }},
    {Prefix(FS, '!'), "FS ! n", Fixed(3), SelectFsPrintMode},
    {Prefix(FS, 'W'), "FS W n", Fixed(3),
     [](RenderState& s, Command c) {
       s.printer->style.widthScale = s.printer->style.heightScale = (c[2] & 1) ? 2 : 1;
     }},
    {Prefix(FS, 'C'), "FS C n", Fixed(3), Nothing},  // the multi-byte code system
    {Prefix(FS, 'S'), "FS S n1 n2", Fixed(4),
     [](RenderState& s, Command c) {
       s.printer->style.kanjiLeftSpacing = c[2];
       s.printer->style.kanjiRightSpacing = c[3];
     }},
    {Prefix(FS, 'p'), "FS p n m", Fixed(4),
     [](RenderState& s, Command) { s.Report("stored image not drawn"); }},
    {Prefix(FS, '(', 'A'), "FS ( A pL pH fn m", Counted(5, 3, 2), Nothing},  // multi-byte font
    {Prefix(FS, '(', 'C'), "FS ( C pL pH fn m ...", Counted(5, 3, 2), SelectCharacterEncoding},
    {Prefix(FS, '('), "FS ( fn pL pH ...", Counted(5, 3, 2), FunctionSkipped},

    // GS: character size, barcodes and symbols, images, print area, cutting.
    {Prefix(GS, 0x0C), "GS FF", Fixed(2), Nothing},  // next black mark
    {Prefix(GS, ':'), "GS :", Fixed(2), Nothing},    // macro definition start or end
    {Prefix(GS, '!'), "GS ! n", Fixed(3),
     [](RenderState& s, Command c) {
       s.printer->style.widthScale = ((c[2] >> 4) & 7) + 1;
       s.printer->style.heightScale = (c[2] & 7) + 1;
     }},
    {Prefix(GS, 'B'), "GS B n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->style.inverse = c[2] & 1; }},
    {Prefix(GS, 'w'), "GS w n", Fixed(3), BarcodeUnitWidth},
    {Prefix(GS, 'h'), "GS h n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->barcodeHeight = std::max<int>(c[2], 1); }},
    {Prefix(GS, 'H'), "GS H n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->readablePosition = DigitOrValue(c[2]) & 3; }},
    {Prefix(GS, 'f'), "GS f n", Fixed(3),
     [](RenderState& s, Command c) { s.printer->readableFont = DigitOrValue(c[2]) & 1; }},
    {Prefix(GS, 'a'), "GS a n", Fixed(3), Nothing},  // automatic status back
    {Prefix(GS, 'r'), "GS r n", Fixed(3), Nothing},  // status query
    {Prefix(GS, 'I'), "GS I n", Fixed(3), Nothing},  // printer ID query
    {Prefix(GS, 'T'), "GS T n", Fixed(3), Nothing},  // print position to the line start
    {Prefix(GS, 'b'), "GS b n", Fixed(3), Nothing},  // smoothing
    {Prefix(GS, 'E'), "GS E n", Fixed(3), Nothing},  // print density
    {Prefix(GS, '/'), "GS / m", Fixed(3),
     [](RenderState& s, Command) { s.Report("downloaded bit image not drawn"); }},
    {Prefix(GS, 'j'), "GS j n", Fixed(3), Nothing},  // automatic ink status back
    {Prefix(GS, 'L'), "GS L nL nH", Fixed(4),
     [](RenderState& s, Command c) { s.printer->leftMargin = c.Le16At(2); }},
    {Prefix(GS, 'W'), "GS W nL nH", Fixed(4),
     [](RenderState& s, Command c) { s.printer->printWidth = c.Le16At(2); }},
    {Prefix(GS, '$'), "GS $ nL nH", Fixed(4),
     [](RenderState& s, Command c) { s.printer->SetY(c.Le16At(2)); }},
    {Prefix(GS, '\\'), "GS \\ nL nH", Fixed(4),
     [](RenderState& s, Command c) { s.printer->MoveY(static_cast<std::int16_t>(c.Le16At(2))); }},
    {Prefix(GS, 'P'), "GS P x y", Fixed(4), Nothing},    // motion units
    {Prefix(GS, '^'), "GS ^ r t m", Fixed(5),
     [](RenderState& s, Command) { s.Report("macro not run: its commands were drawn once, as sent"); }},
    {Prefix(GS, 'V'), "GS V m [n]", Measured(3, CutLength), Cut},
    {Prefix(GS, 'k', 'a'), "GS k a v e nL nH d1 ... dn", Counted(7, 5, 2), NativeQrCode},
    {Prefix(GS, 'k'), "GS k m [n] d1 ... dk [NUL]", Measured(3, BarcodeLength), Barcode},
    {Prefix(GS, 'v', '0'), "GS v 0 m xL xH yL yH d1 ... dk", Measured(8, RasterStripLength),
     RasterStrip},
    {Prefix(GS, 'v'), "GS v m", Fixed(2),
     [](RenderState& s, Command) { s.Report("raster command 1D 76 is not known"); }},
    {Prefix(GS, '\''), "GS ' n x1L x1H x2L x2H ...", Counted(3, 2, 1, 4), LineSegments},
    {Prefix(GS, '8', 'L'), "GS 8 L p1 p2 p3 p4 m fn ...", Counted(7, 3, 4),
     [](RenderState& s, Command c) { s.Graphics(c.bytes + 7, c.size - 7); }},
    {Prefix(GS, '8'), "GS 8 fn p1 p2 p3 p4 ...", Counted(7, 3, 4),
     [](RenderState& s,
        Command c) { s.Report("graphics command 1D 38 " + Hex(c[2]) + " skipped"); }},
    {Prefix(GS, '(', 'k'), "GS ( k pL pH cn fn ...", Counted(5, 3, 2),
     [](RenderState& s, Command c) { s.StoredSymbol(c.bytes + 5, c.size - 5); }},
    {Prefix(GS, '(', 'L'), "GS ( L pL pH m fn ...", Counted(5, 3, 2),
     [](RenderState& s, Command c) { s.Graphics(c.bytes + 5, c.size - 5); }},
    // Settings and queries: nothing to draw.
    {Prefix(GS, '(', 'A'), "GS ( A pL pH n m", Counted(5, 3, 2),
     [](RenderState& s, Command) { s.Report("test print not drawn"); }},
    {Prefix(GS, '(', 'C'), "GS ( C pL pH m fn ...", Counted(5, 3, 2), Nothing},  // user memory
    {Prefix(GS, '(', 'D'), "GS ( D pL pH m ...", Counted(5, 3, 2), Nothing},   // real-time commands
    {Prefix(GS, '(', 'E'), "GS ( E pL pH fn ...", Counted(5, 3, 2), Nothing},  // user setup
    {Prefix(GS, '(', 'F'), "GS ( F pL pH a m nL nH", Counted(5, 3, 2), Nothing},  // mark position
    {Prefix(GS, '(', 'H'), "GS ( H pL pH fn m ...", Counted(5, 3, 2), Nothing},   // process ID
    {Prefix(GS, '(', 'K'), "GS ( K pL pH fn m", Counted(5, 3, 2), Nothing},       // print control
    {Prefix(GS, '(', 'M'), "GS ( M pL pH fn m", Counted(5, 3, 2), Nothing},       // printer values
    {Prefix(GS, '(', 'N'), "GS ( N pL pH fn m", Counted(5, 3, 2), Nothing},    // character colour
    {Prefix(GS, '(', 'P'), "GS ( P pL pH fn ...", Counted(5, 3, 2), Nothing},  // page area
    {Prefix(GS, '(', 'Q'), "GS ( Q pL pH fn ...", Counted(5, 3, 2),
     [](RenderState& s, Command) { s.Report("GS ( Q line and rectangle drawing not drawn"); }},
    {Prefix(GS, '(', 'z'), "GS ( z pL pH fn ...", Counted(5, 3, 2), Nothing},  // paper layout
    {Prefix(GS, '('), "GS ( fn pL pH ...", Counted(5, 3, 2), FunctionSkipped},
    {Prefix(GS, '*'), "GS * x y d1 ... dk", Measured(4, DownloadedImageLength),
     [](RenderState& s, Command) { s.Report("downloaded bit image not drawn"); }},

    // US: the library's own commands.
    {Prefix(US, 'c'), "US c", Fixed(2), Nothing},  // calibrate the label sensor
    {Prefix(US, ESC, US, 0x80), "US ESC US 80 ...", Fixed(8), Nothing},  // black-mark settings
    {Prefix(US, ESC, US, 0x81), "US ESC US 81 ...", Fixed(9), Nothing},
    {Prefix(US, ESC), "US ESC a b", Fixed(4),
     [](RenderState& s,
        Command c) { s.Report("unknown command 1F 1B " + Hex(c[2]) + " " + Hex(c[3])); }},
    // Hardware settings packet: header, value count, values, checksum.
    {Prefix(US, 'S'), "US S ... n d1 ... dn c", Counted(11, 10, 1, 1, 1), Nothing},
    {Prefix(US, 'Q'), "US Q n m ...", Measured(4, DoubleQrLength),
     [](RenderState& s, Command c) { s.DoubleQr(c.bytes, c.size); }},
    {Prefix(US, '(', 's'), "US ( s pL pH nL nH", Counted(5, 3, 2), Nothing},  // print speed
    {Prefix(US, '(', 'L'), "US ( L pL pH n", Counted(5, 3, 2), Nothing},      // label mode
    {Prefix(US, '(', 'P'), "US ( P pL pH d1 ... dk", Counted(5, 3, 2), RunLengthRow},
    {Prefix(US, '(', 'J'), "US ( J pL pH d1 ... dk", Counted(5, 3, 2), JbigStrip},
    {Prefix(US, '(', 'R'), "US ( R pL pH x0 y0 x1 y1 c", Counted(5, 3, 2), Rectangle},
    {Prefix(US, '('), "US ( fn pL pH ...", Counted(5, 3, 2), FunctionSkipped},

    // DLE: real-time requests; DC2: printer maintenance.
    {Prefix(DLE, 0x04), "DLE EOT n", Fixed(3), Nothing},
    {Prefix(DLE, 0x05), "DLE ENQ n", Fixed(3), Nothing},
    {Prefix(DLE, 0x14), "DLE DC4 fn m t", Fixed(5), Nothing},
    {Prefix(DC2, 'T'), "DC2 T", Fixed(2),
     [](RenderState& s, Command) {
       s.printer->PlaceBlock(s.printer->Placeholder(240, 48, "SELF-TEST"), 0);
       s.Report("self-test page drawn as a labelled box");
     }},
    {Prefix(DC2, '#'), "DC2 # n", Fixed(3), Nothing},  // print density
};

}  // namespace

CommandList ReceiptCommandTable() {
  return CommandList{kEntries, sizeof kEntries / sizeof kEntries[0]};
}

}  // namespace zvrender
