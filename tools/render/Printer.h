// The paper side of the renderer: what a receipt printer does with each decoded command.
// Receipt mode collects characters into a line and prints it at a line feed or when it is
// full; blocks (raster images, symbols) print on their own rows; page mode composes a page
// area and prints it at once; label mode draws on a label page that prints as its own sheet.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ReceiptRenderer.h"
#include "Unifont.h"

namespace zvrender {

struct TextStyle {
  int font = 0;  // 0: 12 x 24 dots, 1: 9 x 17
  int widthScale = 1;
  int heightScale = 1;
  bool bold = false;
  int underline = 0;  // dots
  bool inverse = false;
  bool rotated = false;
  bool upsideDown = false;
  int asciiRightSpacing = 0;
  int kanjiLeftSpacing = 0;
  int kanjiRightSpacing = 0;
};

class Printer {
 public:
  using Reporter = std::function<void(const std::string&)>;

  using SheetSink = std::function<void(Bitmap sheet)>;

  // Sheets, page areas and labels are cut at maxRows rows. Finished sheets go to `sheets` as
  // they end when it is set, otherwise they wait for TakeSheets.
  Printer(int dotWidth, int maxRows, std::shared_ptr<const Unifont> font, Reporter report,
          SheetSink sheets = nullptr);

  // Settings of receipt mode, written by the command decoder.
  TextStyle style;
  int alignment = 0;     // 0 left, 1 centre, 2 right
  int lineSpacing = 32;  // dots
  int leftMargin = 0;
  int printWidth = 0;  // 0: the whole dot width
  int barcodeUnit = 2;
  int barcodeHeight = 60;
  int readablePosition = 0;  // 0 none, 1 above, 2 below, 3 both
  int readableFont = 0;

  // Back to the settings of power-on; the line buffer is dropped.
  void Reset();

  // One character drawn with the current style; receipt mode buffers it, page mode draws it
  // at the print position (on the baseline), label mode never comes here.
  void Character(char32_t codePoint);
  // A cell that takes its place in the line like a character (column bit images).
  void InlineCell(Bitmap cell);
  void LineFeed();
  void FeedLines(int lines);
  void FeedDots(int dots);
  void Tab();
  void SetX(int x);
  void MoveX(int dots);
  void SetY(int y);
  void MoveY(int dots);

  // A raster image, barcode or QR code. In receipt mode it prints on rows of its own at the
  // current alignment; in page mode its row `pageAnchorRow` lands on the vertical position.
  void PlaceBlock(const Bitmap& block, int pageAnchorRow);
  // One row of horizontal line segments (start and end dots, inclusive).
  void HorizontalLines(const std::vector<std::pair<int, int>>& segments);
  // A filled rectangle (corners inclusive); colour 0 clears, anything else prints.
  void Rectangle(int x0, int y0, int x1, int y1, int colour);
  void Cut();
  // The end of the stream: the line buffer prints, a sheet with anything on it is finished.
  void Finish();
  std::vector<Bitmap> TakeSheets();

  // A barcode with its readable text lines; `barsTop` receives the first row of the bars.
  Bitmap WithReadableText(const Bitmap& bars, const std::string& text, int position, int font,
                          int* barsTop);
  // A labelled box for symbols that this renderer does not draw.
  Bitmap Placeholder(int width, int height, const std::string& label);

  // Page mode.
  bool InPageMode() const { return page_.active; }
  void EnterPageMode();
  void ExitPageMode();
  void PrintPage();
  void ClearPage();
  void SetPageArea(int x, int y, int width, int height);
  void SetPageDirection(int direction);

  // Label mode.
  bool LabelOpen() const { return label_.open; }
  void LabelBegin(int x, int y, int width, int height, int rotation);
  void LabelPrint();
  void LabelFeed();
  void LabelDraw(const Bitmap& element, int x, int y);
  void LabelText(int x, int y, const std::u32string& text, int heightDots, int styleBits);
  void LabelLine(int x0, int y0, int x1, int y1, int width, int colour);
  void LabelRect(int x0, int y0, int x1, int y1, int colour);
  void LabelBox(int x0, int y0, int x1, int y1, int border, int colour);

 private:
  struct LineItem {
    int x = 0;
    Bitmap cell;
  };
  struct PageState {
    bool active = false;
    int x = 0, y = 0, width = 0, height = 0;
    int direction = 0;
    Bitmap canvas;  // the logical page: width x height turned by the direction
    int penX = 0, penY = 0;
  };
  struct LabelState {
    bool open = false;
    int originX = 0, originY = 0;
    int rotation = 0;
    Bitmap canvas;
  };

  const Bitmap& GlyphCell(char32_t codePoint, int font);
  Bitmap StyledCell(char32_t codePoint, const TextStyle& textStyle);
  int AreaLeft() const;
  int AreaWidth() const;
  void PrintLine(int feed, bool useLineFeed);
  bool GrowSheet(int rows);
  void DrawOnSheet(const Bitmap& block, int x, int y);
  void FinishSheet();
  void Deliver(Bitmap sheet);
  Bitmap& PageCanvas();

  int dotWidth_;
  int maxRows_;
  std::shared_ptr<const Unifont> font_;
  Reporter report_;
  SheetSink sheets_;
  std::map<std::pair<char32_t, int>, Bitmap> glyphCache_;

  Bitmap sheet_;
  int y_ = 0;  // the next row to print on
  bool sheetCapped_ = false;
  std::vector<LineItem> line_;
  int lineX_ = 0;                // print position inside the print area
  bool lineUpsideDown_ = false;  // upside-down mode as the line's first cell found it

  PageState page_;
  LabelState label_;
  std::vector<Bitmap> finished_;
};

}  // namespace zvrender
