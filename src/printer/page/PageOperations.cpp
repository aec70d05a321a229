/*
 * Turns page-mode drawing requests into printer commands. Elements are measured from the
 * remembered layout settings where their size is not given, and the caller's coordinates or
 * alignment codes are resolved to a top-left point. Text, barcodes and images then have that top y
 * converted to the y their command prints from. Rectangles and boxes carry their coordinates in
 * their own command, while the other elements are preceded by position commands. Alignment depends
 * on the area and direction that the setters here store, so these have to be set before an
 * alignment code is used.
 */
#include "printer/page/PageOperations.h"

#include <optional>
#include <string>

#include "printer/image/RasterCommands.h"
#include "printer/page/PageCommands.h"
#include "printer/page/PageLayout.h"
#include "printer/receipt/ReceiptOperations.h"
#include "printer/receipt/SymbolCommands.h"
#include "printer/text/TextEncoding.h"
#include "util/last_error.h"

namespace zorvane::page {
namespace {

// The vertical command is skipped when the horizontal one fails. When the vertical one fails, the
// horizontal position has already changed and is not put back.
bool MoveTo(CommandSink& sink, const Point& at) {
  return SendWhole(sink, receipt::Build(receipt::Code::kHorizontalAbsolutePosition, at.x)) &&
         SendWhole(sink, receipt::Build(receipt::Code::kVerticalAbsolutePosition, at.y));
}

// Alignment works on the top-left corner of the text box, so it has to come before the shift to
// the baseline; shifting first would align the baseline instead of the box.
Point PlaceText(const KTPosLayoutSettings& settings, int32_t x, int32_t y, const char16_t* units) {
  const TextSize size = MeasureUtf16(settings, units);
  Point at = ResolvePosition(AreaFrom(settings), x, y, size.width, size.height);
  at.y = TextBaselineY(settings, at.y, size.height);
  return at;
}

bool SendText(CommandSink& sink, std::string_view bytes) {
  return sink.SendCommand(reinterpret_cast<const uint8_t*>(bytes.data()),
                          static_cast<int32_t>(bytes.size()));
}

}  // namespace

bool SetPageArea(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t width,
                 int32_t height) {
  // Returning before the update keeps the remembered area at its previous value when the command
  // is not accepted.
  if (!SendWhole(sink, PageAreaCommand(x, y, width, height))) return false;
  layout.Update([&](KTPosLayoutSettings& settings) {
    settings.pageArea.x = x;
    settings.pageArea.y = y;
    settings.pageArea.width = width;
    settings.pageArea.height = height;
  });
  return true;
}

bool SetDrawDirection(CommandSink& sink, PosLayoutStore& layout, int32_t direction) {
  if (!SendWhole(sink, DrawDirectionCommand(direction))) return false;
  // The direction is stored as given, with no range check; a value outside 0 to 3 limits which
  // alignment codes later elements can use.
  layout.Update([&](KTPosLayoutSettings& settings) { settings.pageArea.direction = direction; });
  return true;
}

bool SelectPageModeEx(CommandSink& sink, PosLayoutStore& layout, int32_t horizontalUnit,
                      int32_t verticalUnit, int32_t x, int32_t y, int32_t width, int32_t height) {
  using receipt::Code;
  // Nothing is rolled back on failure: if the line height is refused, page mode, the area and
  // direction 0 stay in force and remembered. The settings go through the calls that take the
  // layout store, because sending the bare commands would leave later measurements using old
  // values. The movement unit is sent without the store and so is not remembered.
  return SendWhole(sink, receipt::MovementUnitCommand(horizontalUnit, verticalUnit)) &&
         receipt::Send(sink, layout, Code::kSelectPageMode) &&
         SetPageArea(sink, layout, x, y, width, height) && SetDrawDirection(sink, layout, 0) &&
         receipt::Send(sink, layout, Code::kLineHeight, 32) &&
         receipt::Send(sink, layout, Code::kAsciiCharRightSpacing, 0) &&
         receipt::SetKanjiCharSpacing(sink, layout, 0, 0) &&
         receipt::SetTextScale(sink, layout, 0, 0) &&
         receipt::Send(sink, layout, Code::kBarcodeUnitWidth, 2) &&
         receipt::Send(sink, layout, Code::kBarcodeHeight, 60) &&
         receipt::Send(sink, layout, Code::kBarcodeReadableTextPosition, 2) &&
         receipt::Send(sink, layout, Code::kBarcodeReadableTextFontType, 0);
}

bool DrawText(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y,
              std::string_view text) {
  const auto units = Utf8ToUtf16(text);
  // Text that fails to decode gets neither alignment nor the baseline shift.
  const Point at = units ? PlaceText(layout.Snapshot(), x, y, units->c_str()) : Point{x, y};
  // The UTF-16 form serves for measuring alone; the caller's original bytes are what is printed.
  return MoveTo(sink, at) && SendText(sink, text);
}

// The position commands go out before the conversion, as for any element.
bool DrawEncodedText(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y,
                     const char16_t* text, const char* encoding) {
  // A failed conversion below therefore leaves the print position moved with no text printed.
  if (!MoveTo(sink, PlaceText(layout.Snapshot(), x, y, text))) return false;
  const std::optional<std::string> bytes = text::ConvertFromUtf16(text, encoding);
  return bytes && SendText(sink, *bytes);
}

bool DrawBarcode(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t type,
                 std::string_view data) {
  // Size, area and baseline all come from this one copy, so a settings change in between cannot
  // mix old and new values in one barcode.
  const KTPosLayoutSettings settings = layout.Snapshot();
  const BarcodeBox box = MeasureBarcode(settings, type, data);
  Point at = ResolvePosition(AreaFrom(settings), x, y, box.width, box.height);
  // The box height matters for alignment alone; the baseline follows from the settings and the
  // resolved top.
  at.y = BarcodeBaselineY(settings, at.y);
  return MoveTo(sink, at) && SendWhole(sink, receipt::BarcodeCommand(type, data));
}

// The data must be a non-null, zero-terminated string, since it is converted to a string_view for
// the command.
bool DrawQrCode(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t version,
                int32_t errorCorrectionLevel, const char* data) {
  const KTPosLayoutSettings settings = layout.Snapshot();
  const int32_t side = MeasureQr(settings, data, version, errorCorrectionLevel);
  // A side of 0, for data that cannot be encoded, does not stop the call: the point is resolved
  // for an element without size and the command still goes out. The resolved y is sent as it is,
  // with no baseline step.
  const Point at = ResolvePosition(AreaFrom(settings), x, y, side, side);
  return MoveTo(sink, at) &&
         SendWhole(sink, receipt::QrCodeCommand(version, errorCorrectionLevel, data));
}

bool DrawBitmap(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y,
                const image::Bitmap& bitmap) {
  // Building the command first means an image that is too large is refused before the print
  // position has been touched.
  const auto command =
      image::GraphicsBufferCommand(bitmap.bits.data(), bitmap.rowBytes, bitmap.height);
  if (!command) {
    last_error::Set(ErrorCode::kBadData, "the image is too large for the graphics buffer");
    return false;
  }
  const auto width = static_cast<int32_t>(bitmap.width);
  const auto height = static_cast<int32_t>(bitmap.height);
  Point at = ResolvePosition(AreaFrom(layout.Snapshot()), x, y, width, height);
  // The y is aligned by the image's top and then converted to its bottom row. The position
  // commands are sent separately instead of through MoveTo, so a failed one holds back neither the
  // other nor the image.
  at.y = ImageBaselineY(at.y, height);
  (void)SendWhole(sink, receipt::Build(receipt::Code::kHorizontalAbsolutePosition, at.x));
  (void)SendWhole(sink, receipt::Build(receipt::Code::kVerticalAbsolutePosition, at.y));
  return SendWhole(sink, *command);
}

bool DrawRect(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t width,
              int32_t height, int32_t colour) {
  const Point at = ResolvePosition(AreaFrom(layout.Snapshot()), x, y, width, height);
  return SendRectangle(sink, at.x, at.y, width, height, colour);
}

bool DrawBox(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t width,
             int32_t height, int32_t border, int32_t colour) {
  // The border is not added to the size, so width and height are what alignment uses, whatever the
  // border.
  const Point at = ResolvePosition(AreaFrom(layout.Snapshot()), x, y, width, height);
  return SendBox(sink, at.x, at.y, width, height, border, colour);
}

}  // namespace zorvane::page
