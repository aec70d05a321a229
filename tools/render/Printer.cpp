/*
 * Turns printer commands into one-byte-per-dot bitmaps. In receipt mode characters become styled
 * cells, gather in line_, and PrintLine copies them to sheet_ at row y_, which moves down and
 * stops at maxRows_. Blocks, rules and rectangles print a waiting line first, so output keeps the
 * order of the stream. Page mode draws on a canvas of its own at a pen position, and PrintPage
 * turns that canvas and copies it to the sheet. A label has a third canvas that LabelPrint
 * delivers as a separate sheet, after ending the receipt sheet before it.
 */
#include "Printer.h"

#include <algorithm>

#include "Canvas.h"

namespace zvrender {
namespace {

constexpr int kStandardCellHeight = 24;  // font 0 at its normal size
constexpr int kBaselineOffset = 3;       // dots between a character's baseline and its cell bottom
constexpr int kDefaultPageHeight = 1000;
constexpr int kTabColumns = 8;
constexpr std::size_t kMaxCachedGlyphs = 20000;

// If low is above high, high wins: on paper narrower than 16 dots, Placeholder's box still gets no
// wider than the paper.
int Clamp(int value, int low, int high) {
  return std::min(std::max(value, low), high);
}

// A hollow box for characters the font lacks.
Bitmap MissingGlyph(int width, int height) {
  Bitmap cell = MakeBitmap(width, height);
  FillRect(cell, 1, 2, width - 2, height - 3, 1);
  FillRect(cell, 2, 3, width - 3, height - 4, 0);
  return cell;
}

}  // namespace

Printer::Printer(int dotWidth, int maxRows, std::shared_ptr<const Unifont> font, Reporter report,
                 SheetSink sheets)
    : dotWidth_(dotWidth),
      maxRows_(maxRows),
      font_(std::move(font)),
      report_(std::move(report)),
      sheets_(std::move(sheets)) {
  sheet_ = MakeBitmap(dotWidth_, 0);
}

// The sheet and its row y_ stay, so output already printed is kept, and so does an open label.
// Replacing page_ also leaves page mode and forgets the page area and direction.
void Printer::Reset() {
  style = TextStyle{};
  alignment = 0;
  lineSpacing = 32;
  leftMargin = 0;
  printWidth = 0;
  barcodeUnit = 2;
  barcodeHeight = 60;
  readablePosition = 0;
  readableFont = 0;
  line_.clear();
  lineX_ = 0;
  page_ = PageState{};
}

// The reference points into the cache and holds until a later call clears it, so callers copy or
// draw the cell before they ask for another one.
const Bitmap& Printer::GlyphCell(char32_t codePoint, int font) {
  const auto key = std::make_pair(codePoint, font);
  auto it = glyphCache_.find(key);
  if (it != glyphCache_.end()) return it->second;
  if (glyphCache_.size() >= kMaxCachedGlyphs) glyphCache_.clear();  // a stream of rare characters
  const HexGlyph* glyph = font_ ? font_->Find(codePoint) : nullptr;
  const bool wide = glyph && glyph->width == 16;
  const int height = font == 1 ? 17 : 24;
  // A 16-dot glyph takes two columns: 24 x 24 dots in font 0 and 18 x 17 in font 1. A character
  // without a glyph gets the single width.
  const int width = (font == 1 ? 9 : 12) * (wide ? 2 : 1);
  Bitmap cell = glyph ? ScaleGlyph(*glyph, width, height) : MissingGlyph(width, height);
  return glyphCache_.emplace(key, std::move(cell)).first->second;
}

Bitmap Printer::StyledCell(char32_t codePoint, const TextStyle& s) {
  const Bitmap& plain = GlyphCell(codePoint, s.font);
  // Width is judged on the plain cell, because turning and enlarging below change the glyph's
  // width and would pick the wrong spacing.
  const bool wide = plain.width > (s.font == 1 ? 9 : 12);
  Bitmap glyph = plain;
  if (s.bold) {
    Bitmap shifted = MakeBitmap(glyph.width, glyph.height);
    Blit(shifted, glyph, 1, 0);
    Blit(glyph, shifted, 0, 0);
  }
  if (s.rotated) glyph = Rotate(glyph, 1);
  glyph = Enlarge(glyph, s.widthScale, s.heightScale);
  const int left = (wide ? s.kanjiLeftSpacing : 0) * s.widthScale;
  // Spacing grows with the character: a 12-dot character with right spacing 2 at double width
  // makes a cell of 24 + 4 = 28 dots.
  const int right = (wide ? s.kanjiRightSpacing : s.asciiRightSpacing) * s.widthScale;
  Bitmap cell = MakeBitmap(left + glyph.width + right, glyph.height);
  Blit(cell, glyph, left, 0);
  if (s.underline > 0) {
    // The underline covers the spacing too, so it runs unbroken through neighbouring cells.
    FillRect(cell, 0, cell.height - s.underline, cell.width - 1, cell.height - 1, 1);
  }
  // Inversion comes last so that spacing and underline are flipped with the glyph. The XOR relies
  // on dots being 0 or 1.
  if (s.inverse) {
    for (auto& dot : cell.dots)
      dot ^= 1;
  }
  return cell;
}

// Stopping one dot short of the paper's right edge leaves AreaWidth at least one dot, however
// large the margin.
int Printer::AreaLeft() const {
  return Clamp(leftMargin, 0, dotWidth_ - 1);
}

int Printer::AreaWidth() const {
  const int room = dotWidth_ - AreaLeft();
  return printWidth > 0 ? std::min(printWidth, room) : room;
}

bool Printer::GrowSheet(int rows) {
  if (rows <= sheet_.height) return true;
  if (rows > maxRows_) {
    // The flag limits this to one report per sheet; FinishSheet clears it.
    if (!sheetCapped_)
      report_("sheet longer than " + std::to_string(maxRows_) + " rows: the rest of it is dropped");
    sheetCapped_ = true;
    rows = maxRows_;
    if (rows <= sheet_.height) return false;
  }
  // Dots are stored row by row at a fixed width, so a longer vector adds blank rows at the bottom
  // and leaves the printed ones in place.
  sheet_.dots.resize(static_cast<std::size_t>(rows) * sheet_.width, 0);
  sheet_.height = rows;
  return true;
}

void Printer::DrawOnSheet(const Bitmap& block, int x, int y) {
  GrowSheet(y + block.height);
  Blit(sheet_, block, x, y);
}

void Printer::Character(char32_t codePoint) {
  Bitmap cell = StyledCell(codePoint, style);
  // Receipt mode turns the whole line when it prints; page mode turns the page instead, and
  // an upside-down character there is turned where it stands.
  if (page_.active && style.upsideDown) cell = Rotate(cell, 2);
  InlineCell(std::move(cell));
}

void Printer::InlineCell(Bitmap cell) {
  if (page_.active) {
    Bitmap& canvas = PageCanvas();
    // A line that would rise above the top of the page moves down until it fits, so that the
    // first line of a page prints whole whatever its size.
    const int top = page_.penY + kBaselineOffset - cell.height;
    // A 24-row cell at penY 0 gives top = 0 + 3 - 24 = -21, so penY becomes 21 and the cell starts
    // at row 0. Later cells on the line share the lowered baseline.
    if (top < 0) page_.penY -= top;
    Blit(canvas, cell, page_.penX, page_.penY + kBaselineOffset - cell.height);
    page_.penX += cell.width;
    return;
  }
  // A cell that does not fit starts a new line at position 0. An empty line is not wrapped, so a
  // cell wider than the area is still placed instead of feeding a blank line first.
  if (!line_.empty() && lineX_ + cell.width > AreaWidth()) PrintLine(0, true);
  if (line_.empty()) lineUpsideDown_ = style.upsideDown;
  LineItem item;
  item.x = lineX_;
  lineX_ += cell.width;
  item.cell = std::move(cell);
  line_.push_back(std::move(item));
}

void Printer::PrintLine(int feed, bool useLineFeed) {
  int tallest = 0;
  int used = 0;
  for (const auto& item : line_) {
    tallest = std::max(tallest, item.cell.height);
    // The maximum is needed because SetX and MoveX can move back, so the last cell need not be the
    // rightmost.
    used = std::max(used, item.x + item.cell.width);
  }
  // A first line taller than the line spacing (enlarged text) would start at the sheet's
  // very edge with the accents of its capitals; it gets the room above that the line spacing
  // leaves between ordinary lines.
  if (y_ == 0 && !line_.empty() && tallest > lineSpacing) {
    // With line spacing 32, a first line of 48-row characters starts at row 32 - 24 = 8.
    y_ = std::max(0, lineSpacing - kStandardCellHeight);
  }
  if (!line_.empty()) {
    int offset = 0;
    if (alignment == 1) offset = std::max(0, (AreaWidth() - used) / 2);
    if (alignment == 2) offset = std::max(0, AreaWidth() - used);
    if (lineUpsideDown_) {
      // Upside down, the printer turns the whole line within the print area: the line reads
      // from right to left with every glyph turned, and its cells hang from the top.
      Bitmap lineBitmap = MakeBitmap(AreaWidth(), tallest);
      for (const auto& item : line_) {
        Blit(lineBitmap, item.cell, offset + item.x, tallest - item.cell.height);
      }
      // The bitmap spans the whole print area, so the turn mirrors the alignment as well: a
      // left-aligned line of 240 dots in a 576-dot area ends up in columns 336 to 575.
      DrawOnSheet(Rotate(lineBitmap, 2), AreaLeft(), y_);
    } else {
      for (const auto& item : line_) {
        // Cells share their bottom row: beside a 48-row cell, a 24-row cell starts 24 rows lower.
        DrawOnSheet(item.cell, AreaLeft() + offset + item.x, y_ + tallest - item.cell.height);
      }
    }
  }
  // A line feed clears the tallest cell, but a feed in dots is taken as given: after a feed of 0
  // the next line prints over the same rows.
  const int advance = useLineFeed ? std::max(lineSpacing, tallest) : feed;
  y_ = std::min(y_ + std::max(advance, 0), maxRows_);
  // Fed paper belongs to the sheet, so blank rows are added even when nothing was drawn on them.
  GrowSheet(y_);
  line_.clear();
  lineX_ = 0;
}

void Printer::LineFeed() {
  if (page_.active) {
    page_.penX = 0;
    page_.penY += lineSpacing;
    return;
  }
  PrintLine(0, true);
}

void Printer::FeedLines(int lines) {
  if (page_.active) {
    page_.penX = 0;
    page_.penY += lines * lineSpacing;
    return;
  }
  // Printing the waiting line uses up one of the feeds: three lines at spacing 32 print the text
  // with its own line feed, then add 64 dots.
  if (!line_.empty()) {
    PrintLine(0, true);
    --lines;
  }
  if (lines > 0) PrintLine(lines * lineSpacing, false);
}

void Printer::FeedDots(int dots) {
  if (page_.active) {
    page_.penX = 0;
    page_.penY += dots;
    return;
  }
  PrintLine(dots, false);
}

void Printer::Tab() {
  // Stops lie every 8 unspaced characters, 96 dots in font 0 at normal width. The position always
  // moves on: from 96 it goes to 192, as it does from 100.
  const int step = kTabColumns * (style.font == 1 ? 9 : 12) * style.widthScale;
  if (page_.active) {
    page_.penX = (page_.penX / step + 1) * step;
  } else {
    lineX_ = (lineX_ / step + 1) * step;
  }
}

void Printer::SetX(int x) {
  if (page_.active) {
    // Page positions are taken unchecked, whereas receipt mode ignores a position at or beyond the
    // right edge of the print area.
    page_.penX = x;
  } else if (x < AreaWidth()) {
    lineX_ = x;
  }
}

void Printer::MoveX(int dots) {
  if (page_.active) {
    page_.penX += dots;
  } else {
    // The position may come to rest on the right edge itself; the next cell then wraps if the line
    // already holds something.
    lineX_ = Clamp(lineX_ + dots, 0, AreaWidth());
  }
}

void Printer::SetY(int y) {
  if (page_.active) page_.penY = y;  // receipt mode has no vertical position to set
}

void Printer::MoveY(int dots) {
  if (page_.active) page_.penY += dots;
}

void Printer::PlaceBlock(const Bitmap& block, int pageAnchorRow) {
  if (page_.active) {
    // The pen stays where it was, so the next element overlaps the block unless the stream moves
    // the pen.
    Blit(PageCanvas(), block, page_.penX, page_.penY - pageAnchorRow);
    return;
  }
  if (!line_.empty()) PrintLine(0, true);
  int offset = 0;
  if (alignment == 1) offset = std::max(0, (AreaWidth() - block.width) / 2);
  if (alignment == 2) offset = std::max(0, AreaWidth() - block.width);
  if (block.width > AreaWidth()) report_("element wider than the print area is cut off");
  DrawOnSheet(block, AreaLeft() + offset, y_);
  // The step is the block's height without line spacing, so an image sent as several strips joins
  // without gaps.
  y_ = std::min(y_ + block.height, maxRows_);
  GrowSheet(y_);
}

void Printer::HorizontalLines(const std::vector<std::pair<int, int>>& segments) {
  if (page_.active) {
    Bitmap& canvas = PageCanvas();
    for (const auto& s : segments)
      FillRect(canvas, s.first, page_.penY, s.second, page_.penY, 1);
    page_.penY += 1;
    return;
  }
  if (!line_.empty()) PrintLine(0, true);
  GrowSheet(y_ + 1);
  for (const auto& s : segments) {
    // On a full sheet y_ equals the height and there is no such row to fill.
    if (y_ < sheet_.height) {
      FillRect(sheet_, AreaLeft() + s.first, y_, AreaLeft() + s.second, y_, 1);
    }
  }
  y_ = std::min(y_ + 1, maxRows_);
}

void Printer::Rectangle(int x0, int y0, int x1, int y1, int colour) {
  const std::uint8_t value = colour == 0 ? 0 : 1;
  if (page_.active) {
    FillRect(PageCanvas(), x0, y0, x1, y1, value);
    return;
  }
  if (!line_.empty()) PrintLine(0, true);
  GrowSheet(y_ + std::max(y0, y1) + 1);
  // Columns count from the paper's edge, not from the left margin, and y_ does not move, so later
  // output can print over the rectangle.
  FillRect(sheet_, x0, y_ + y0, x1, y_ + y1, value);
}

void Printer::Deliver(Bitmap sheet) {
  if (sheets_) {
    sheets_(std::move(sheet));
  } else {
    finished_.push_back(std::move(sheet));
  }
}

void Printer::FinishSheet() {
  // A sheet without rows is not delivered, so two cuts in a row make no empty sheet. The sheet is
  // moved from here and has to be rebuilt before the next drawing.
  if (sheet_.height > 0) Deliver(std::move(sheet_));
  sheet_ = MakeBitmap(dotWidth_, 0);
  y_ = 0;
  sheetCapped_ = false;
}

void Printer::Cut() {
  if (!line_.empty()) PrintLine(0, true);
  FinishSheet();
}

void Printer::Finish() {
  if (!line_.empty()) PrintLine(0, true);
  if (page_.active) report_("page mode data not printed at the end of the stream");
  if (label_.open) report_("label page not printed at the end of the stream");
  FinishSheet();
}

std::vector<Bitmap> Printer::TakeSheets() {
  std::vector<Bitmap> out;
  out.swap(finished_);
  return out;
}

Bitmap Printer::WithReadableText(const Bitmap& bars, const std::string& text, int position,
                                 int font, int* barsTop) {
  position &= 3;
  TextStyle textStyle;
  textStyle.font = font == 1 ? 1 : 0;
  const int lineHeight = textStyle.font == 1 ? 18 : 24;
  std::vector<Bitmap> cells;
  int textWidth = 0;
  // Reading bytes as unsigned keeps values above 127 as code points 128 to 255 rather than
  // negative numbers.
  for (unsigned char c : text) {
    cells.push_back(StyledCell(c, textStyle));
    textWidth += cells.back().width;
  }
  const bool above = position == 1 || position == 3;
  const bool below = position == 2 || position == 3;
  const int width = std::max(bars.width, position ? textWidth : 0);
  // Each text line adds its height: 60-row bars with font 0 text on both sides make 60 + 2 * 24 =
  // 108 rows, with the bars starting at row 24.
  Bitmap block = MakeBitmap(width, bars.height + (above + below) * lineHeight);
  *barsTop = above ? lineHeight : 0;
  Blit(block, bars, (width - bars.width) / 2, *barsTop);
  auto drawText = [&](int top) {
    int x = (width - textWidth) / 2;
    for (const auto& cell : cells) {
      Blit(block, cell, x, top);
      x += cell.width;
    }
  };
  if (above) drawText(0);
  if (below) drawText(*barsTop + bars.height);
  return block;
}

Bitmap Printer::Placeholder(int width, int height, const std::string& label) {
  width = Clamp(width, 16, dotWidth_);
  // 28 rows are the 24 of a character plus the two-dot frame above and below.
  height = Clamp(height, 28, 2000);
  Bitmap box = MakeBitmap(width, height);
  FillRect(box, 0, 0, width - 1, height - 1, 1);
  FillRect(box, 2, 2, width - 3, height - 3, 0);
  int x = 4;
  for (unsigned char c : label) {
    const Bitmap& cell = GlyphCell(c, 0);
    Blit(box, cell, x, (height - cell.height) / 2);
    x += cell.width;
  }
  return box;
}

Bitmap& Printer::PageCanvas() {
  // The canvas is made at the first drawing, so area and direction commands sent before it decide
  // its size. For a 400 x 200 area in direction 1 it is 200 x 400, and PrintPage turns it back to
  // 400 x 200.
  if (page_.canvas.dots.empty()) {
    const int width = page_.width > 0 ? page_.width : dotWidth_ - page_.x;
    const int height = page_.height > 0 ? page_.height : kDefaultPageHeight;
    const bool turned = page_.direction == 1 || page_.direction == 3;
    page_.canvas = MakeBitmap(turned ? height : width, turned ? width : height);
  }
  return page_.canvas;
}

// The page area and direction stay set across page mode sessions; the page's content does not.
void Printer::EnterPageMode() {
  // Text still waiting belongs above the page; left in line_, it would print below it.
  if (!line_.empty()) PrintLine(0, true);
  page_.active = true;
  ClearPage();
}

void Printer::ExitPageMode() {
  page_.active = false;
  ClearPage();
}

void Printer::ClearPage() {
  page_.canvas = Bitmap{};
  page_.penX = page_.penY = 0;
}

void Printer::SetPageArea(int x, int y, int width, int height) {
  page_.x = Clamp(x, 0, dotWidth_ - 1);
  page_.y = Clamp(y, 0, maxRows_);
  // On 576-dot paper, x 100 and width 600 give 476. A width or height of 0 is kept and makes
  // PageCanvas use its default.
  page_.width = Clamp(width, 0, dotWidth_ - page_.x);
  page_.height = Clamp(height, 0, maxRows_);
  if (width > page_.width || height > page_.height) report_("page area cut to the paper");
  // The old canvas has the old size, so what was drawn on it is dropped; the pen keeps its
  // position.
  page_.canvas = Bitmap{};
}

void Printer::SetPageDirection(int direction) {
  if (direction < 0 || direction > 3) {
    report_("page direction " + std::to_string(direction) + " is not known");
    direction = 0;
  }
  if (page_.direction != direction) page_.canvas = Bitmap{};
  page_.direction = direction;
}

void Printer::PrintPage() {
  if (!page_.active) return;
  Bitmap& canvas = PageCanvas();
  // Direction 1 runs bottom to top, 2 right to left upside down, 3 top to bottom.
  static const int kTurns[4] = {0, 3, 2, 1};
  const Bitmap physical = Rotate(canvas, kTurns[page_.direction & 3]);
  // The canvas and page mode stay as they are, so a second call prints the same page again below
  // the first.
  DrawOnSheet(physical, page_.x, y_ + page_.y);
  y_ = std::min(y_ + page_.y + physical.height, maxRows_);
  GrowSheet(y_);
}

void Printer::LabelBegin(int x, int y, int width, int height, int rotation) {
  if (label_.open) report_("label page begun again before it was printed");
  label_ = LabelState{};
  label_.open = true;
  label_.originX = Clamp(x, 0, dotWidth_);
  label_.originY = Clamp(y, 0, maxRows_);
  // The canvas starts at the paper's top left corner, not at the label's origin: y 10 and height
  // 300 make 310 rows, and the drawing methods add the origin themselves.
  const int rows = Clamp(label_.originY + height, 1, maxRows_);
  if (label_.originX + width > dotWidth_ || label_.originY + height > maxRows_) {
    report_("label page cut to the paper");
  }
  label_.rotation = rotation;
  if (rotation != 0) report_("label rotation " + std::to_string(rotation) + " drawn unturned");
  label_.canvas = MakeBitmap(dotWidth_, rows);
}

void Printer::LabelPrint() {
  if (!label_.open) {
    report_("label print without a label page");
    return;
  }
  Cut();  // whatever receipt output came before is its own sheet
  Deliver(std::move(label_.canvas));
  label_ = LabelState{};
}

void Printer::LabelFeed() {
  if (!line_.empty()) PrintLine(0, true);
  FinishSheet();
}

void Printer::LabelDraw(const Bitmap& element, int x, int y) {
  if (!label_.open) {
    report_("label element outside a label page");
    return;
  }
  Blit(label_.canvas, element, label_.originX + x, label_.originY + y);
}

void Printer::LabelText(int x, int y, const std::u32string& text, int heightDots, int styleBits) {
  TextStyle textStyle;
  if (heightDots > 0 && heightDots < 24) {
    textStyle.font = 1;
  } else if (heightDots >= 48) {
    // Heights from 24 to 47 keep the normal size; 48 doubles it and 72 triples it. Division rounds
    // down, so 70 also gives 2.
    textStyle.widthScale = textStyle.heightScale = Clamp(heightDots / 24, 1, 8);
  }
  textStyle.bold = styleBits & 1;
  textStyle.underline = styleBits & 2 ? 1 : 0;
  textStyle.inverse = styleBits & 4;
  for (char32_t c : text) {
    Bitmap cell = StyledCell(c, textStyle);
    LabelDraw(cell, x, y);
    x += cell.width;
  }
}

void Printer::LabelLine(int x0, int y0, int x1, int y1, int width, int colour) {
  if (!label_.open) {
    report_("label element outside a label page");
    return;
  }
  const int ox = label_.originX, oy = label_.originY;
  DrawLine(label_.canvas, ox + x0, oy + y0, ox + x1, oy + y1, Clamp(width, 1, 256),
           colour == 0 ? 0 : 1);
}

void Printer::LabelRect(int x0, int y0, int x1, int y1, int colour) {
  if (!label_.open) {
    report_("label element outside a label page");
    return;
  }
  if (x1 <= x0 || y1 <= y0) return;  // the far corner is exclusive
  const int ox = label_.originX, oy = label_.originY;
  // The far edge is taken back by one because FillRect includes it: x from 0 to 10 fills columns 0
  // to 9.
  FillRect(label_.canvas, ox + x0, oy + y0, ox + x1 - 1, oy + y1 - 1, colour == 0 ? 0 : 1);
}

void Printer::LabelBox(int x0, int y0, int x1, int y1, int border, int colour) {
  if (!label_.open) {
    report_("label element outside a label page");
    return;
  }
  if (x1 <= x0 || y1 <= y0) return;
  border = Clamp(border, 1, std::max(x1 - x0, y1 - y0));
  const std::uint8_t value = colour == 0 ? 0 : 1;
  const int ox = label_.originX + x0, oy = label_.originY + y0;
  const int w = x1 - x0, h = y1 - y0;
  // Four overlapping bars make the frame and leave the inside as it was: a 100 x 40 box with
  // border 3 fills rows 0 to 2 and 37 to 39, and columns 0 to 2 and 97 to 99.
  FillRect(label_.canvas, ox, oy, ox + w - 1, oy + border - 1, value);
  FillRect(label_.canvas, ox, oy + h - border, ox + w - 1, oy + h - 1, value);
  FillRect(label_.canvas, ox, oy, ox + border - 1, oy + h - 1, value);
  FillRect(label_.canvas, ox + w - border, oy, ox + w - 1, oy + h - 1, value);
}

}  // namespace zvrender
