// Page-mode exports. The printer renders the page; the library places each element: it
// measures the element from the settings the handle last sent, resolves the caller's position
// (absolute or an alignment code) inside the page area, moves the print position there and
// sends the element with the ordinary receipt command.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exports/PosCommandExport.h"
#include "printer/image/ImagePipeline.h"
#include "printer/image/PixelFormats.h"
#include "printer/image/RasterCommands.h"
#include "printer/page/PageCommands.h"
#include "printer/page/PageLayout.h"

using namespace zorvane;

namespace {

// Measures with the handle held; nullopt for a null or unknown handle (nothing is sent then).
template <typename Place>
std::optional<page::Point> Placement(RB_HANDLE handle, Place&& place) {
  std::optional<page::Point> point;
  WithHandle(handle, 0, [&](KTPortHandle& h) {
    point = place(h.Layout());
    return 1;
  });
  return point;
}

// The position commands, then the element; each runs only when the one before succeeded.
template <typename Print>
int PositionThenPrint(RB_HANDLE handle, const page::Point& at, Print&& print) {
  if (RB_Pos_SetHorizontalAbsolutePrintPosition(handle, at.x) == 0) return 0;
  if (RB_Pos_SetVerticalAbsolutePrintPosition(handle, at.y) == 0) return 0;
  return print() != 0 ? 1 : 0;
}

page::Point PlaceText(const KTPosLayoutSettings& settings, int32_t x, int32_t y,
                      const char16_t* units) {
  const page::TextSize size = page::MeasureUtf16(settings, units);
  page::Point at = page::ResolvePosition(page::AreaFrom(settings), x, y, size.width, size.height);
  at.y = page::TextBaselineY(settings, at.y, size.height);
  return at;
}

using EncodedPrint = int (*)(RB_HANDLE, const char16_t*);

int DrawEncodedText(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text,
                    EncodedPrint print) {
  if (text == nullptr) return Refused(0, "text is null");
  return Guarded(0, [&] {
    const auto at = Placement(handle, [&](const KTPosLayoutSettings& settings) {
      return PlaceText(settings, x, y, text);
    });
    if (!at) return 0;
    return PositionThenPrint(handle, *at, [&] { return print(handle, text); });
  });
}

// The bitmap goes out in the graphics-buffer form; its bottom row is what y positions. The
// position commands' results do not decide the outcome: the image command's does.
template <typename MakeBitmap>
int DrawBitmap(RB_HANDLE handle, int32_t x, int32_t y, int32_t binarization,
               MakeBitmap&& makeBitmap) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const auto method = image::BinarizationFromCode(binarization);
    if (!method) return Refused(0, "unknown binarisation method");
    const std::optional<image::Bitmap> bitmap = makeBitmap(*method);
    if (!bitmap) return Refused(0, "the image cannot be read or sized");
    const auto command =
        image::GraphicsBufferCommand(bitmap->bits.data(), bitmap->rowBytes, bitmap->height);
    if (!command) return Refused(0, "the image is too large for the graphics buffer");
    const auto width = static_cast<int32_t>(bitmap->width);
    const auto height = static_cast<int32_t>(bitmap->height);
    page::Point at = page::ResolvePosition(page::AreaFrom(h.Layout()), x, y, width, height);
    at.y = page::ImageBaselineY(at.y, height);
    (void)RB_Pos_SetHorizontalAbsolutePrintPosition(handle, at.x);
    (void)RB_Pos_SetVerticalAbsolutePrintPosition(handle, at.y);
    return h.PosPrinter().SendCommand(*command) ? 1 : 0;
  });
}

}  // namespace

extern "C" {

int RB_Page_SelectPageMode(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1B, 0x4C});
}

int RB_Page_ExitPageMode(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1B, 0x53});
}

int RB_Page_PrintPage(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x1B, 0x0C});
}

int RB_Page_ClearPage(RB_HANDLE handle) {
  return SendFixedPosCommand(handle, {0x18});
}

int RB_Page_SetPageArea(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height) {
  return SendPosCommand(
      handle, [&] { return page::PageAreaCommand(x, y, width, height); },
      [&](KTPosLayoutSettings& settings) {
        settings.pageAreaX = x;
        settings.pageAreaY = y;
        settings.pageAreaWidth = width;
        settings.pageAreaHeight = height;
      });
}

int RB_Page_SetPageDrawDirection(RB_HANDLE handle, int32_t direction) {
  return SendPosCommand(
      handle, [&] { return page::DrawDirectionCommand(direction); },
      [&](KTPosLayoutSettings& settings) { settings.pageDrawDirection = direction; });
}

int RB_Page_SelectPageModeEx(RB_HANDLE handle, int32_t horizontal_unit, int32_t vertical_unit,
                             int32_t x, int32_t y, int32_t width, int32_t height) {
  // Afterwards the printer and the handle's settings agree on what layout depends on.
  const bool done =
      RB_Pos_SetMovementUnit(handle, horizontal_unit, vertical_unit) != 0 &&
      RB_Page_SelectPageMode(handle) != 0 &&
      RB_Page_SetPageArea(handle, x, y, width, height) != 0 &&
      RB_Page_SetPageDrawDirection(handle, 0) != 0 && RB_Pos_SetTextLineHeight(handle, 32) != 0 &&
      RB_Pos_SetAsciiTextCharRightSpacing(handle, 0) != 0 &&
      RB_Pos_SetKanjiTextCharSpacing(handle, 0, 0) != 0 && RB_Pos_SetTextScale(handle, 0, 0) != 0 &&
      RB_Pos_SetBarcodeUnitWidth(handle, 2) != 0 && RB_Pos_SetBarcodeHeight(handle, 60) != 0 &&
      RB_Pos_SetBarcodeReadableTextPosition(handle, 2) != 0 &&
      RB_Pos_SetBarcodeReadableTextFontType(handle, 0) != 0;
  return done ? 1 : 0;
}

int RB_Page_DrawText(RB_HANDLE handle, int32_t x, int32_t y, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return Guarded(0, [&] {
    // Measured as UTF-8; text that is not UTF-8 is placed at the caller's position unchanged.
    const auto units = page::Utf8ToUtf16(text);
    const auto at = Placement(handle, [&](const KTPosLayoutSettings& settings) {
      return units ? PlaceText(settings, x, y, units->c_str()) : page::Point{x, y};
    });
    if (!at) return 0;
    return PositionThenPrint(handle, *at, [&] { return RB_Pos_PrintText(handle, text); });
  });
}

int RB_Page_DrawTextInGBK(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, RB_Pos_PrintTextInGBK);
}

int RB_Page_DrawTextInBIG5(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, RB_Pos_PrintTextInBIG5);
}

int RB_Page_DrawTextInEUCKR(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, RB_Pos_PrintTextInEUCKR);
}

int RB_Page_DrawTextInShiftJIS(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, RB_Pos_PrintTextInShiftJIS);
}

int RB_Page_DrawTextInUTF8(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, RB_Pos_PrintTextInUTF8);
}

int RB_Page_DrawBarcode(RB_HANDLE handle, int32_t x, int32_t y, int32_t barcode_type,
                        const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return Guarded(0, [&] {
    const auto at = Placement(handle, [&](const KTPosLayoutSettings& settings) {
      const page::BarcodeBox box = page::MeasureBarcode(settings, barcode_type, data);
      page::Point point =
          page::ResolvePosition(page::AreaFrom(settings), x, y, box.width, box.height);
      point.y = page::BarcodeBaselineY(settings, point.y);
      return point;
    });
    if (!at) return 0;
    return PositionThenPrint(handle, *at,
                             [&] { return RB_Pos_PrintBarcode(handle, barcode_type, data); });
  });
}

int RB_Page_DrawQRCode(RB_HANDLE handle, int32_t x, int32_t y, int32_t version,
                       int32_t error_correction_level, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return Guarded(0, [&] {
    const auto at = Placement(handle, [&](const KTPosLayoutSettings& settings) {
      const int32_t side = page::MeasureQr(settings, data, version, error_correction_level);
      return page::ResolvePosition(page::AreaFrom(settings), x, y, side, side);
    });
    if (!at) return 0;
    return PositionThenPrint(handle, *at, [&] {
      return RB_Pos_PrintQRCode(handle, version, error_correction_level, data);
    });
  });
}

int RB_Page_DrawRasterImageFromData(RB_HANDLE handle, int32_t x, int32_t y, int32_t target_width,
                                    int32_t target_height, const void* data, int32_t data_size,
                                    int32_t binarization_method) {
  if (data == nullptr || data_size <= 0) return Refused(0, "image data is null or empty");
  return DrawBitmap(handle, x, y, binarization_method, [&](image::Binarization method) {
    return image::EncodedImageToBitmap(static_cast<const uint8_t*>(data),
                                       static_cast<size_t>(data_size), target_width, target_height,
                                       method);
  });
}

int RB_Page_DrawRasterImageFromFile(RB_HANDLE handle, int32_t x, int32_t y, int32_t target_width,
                                    int32_t target_height, const char* path,
                                    int32_t binarization_method) {
  if (path == nullptr) return Refused(0, "path is null");
  return DrawBitmap(handle, x, y, binarization_method, [&](image::Binarization method) {
    return image::ImageFileToBitmap(path, target_width, target_height, method);
  });
}

int RB_Page_DrawRasterImageFromPixels(RB_HANDLE handle, int32_t x, int32_t y, const void* pixels,
                                      int32_t data_size, int32_t width, int32_t height,
                                      int32_t stride, int32_t pixel_format,
                                      int32_t binarization_method) {
  if (pixels == nullptr || data_size <= 0) return Refused(0, "pixels are null or empty");
  if (width <= 0 || height <= 0) return Refused(0, "image width or height is not positive");
  return DrawBitmap(handle, x, y, binarization_method, [&](image::Binarization method) {
    const image::PixelSource source{static_cast<const uint8_t*>(pixels),
                                    static_cast<size_t>(data_size),
                                    width,
                                    height,
                                    stride,
                                    pixel_format};
    return image::PixelsToBitmap(source, method);
  });
}

int RB_Page_DrawRect(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t colour) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const page::Point at = page::ResolvePosition(page::AreaFrom(h.Layout()), x, y, width, height);
    return page::SendRectangle(h.PosPrinter(), at.x, at.y, width, height, colour) ? 1 : 0;
  });
}

int RB_Page_DrawBox(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t border_width, int32_t colour) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const page::Point at = page::ResolvePosition(page::AreaFrom(h.Layout()), x, y, width, height);
    return page::SendBox(h.PosPrinter(), at.x, at.y, width, height, border_width, colour) ? 1 : 0;
  });
}

}  // extern "C"
