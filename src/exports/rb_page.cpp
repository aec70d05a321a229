// Page-mode exports. The printer renders the page; printer/page places each element from the
// settings the handle last sent (measure, resolve the position inside the page area, move the
// print position there, send the element with the ordinary receipt command).
#include <optional>

#include "exports/ImageArguments.h"
#include "exports/PosCommandExport.h"
#include "printer/image/ImagePipeline.h"
#include "printer/image/PixelFormats.h"
#include "printer/page/PageOperations.h"
#include "printer/text/TextEncoding.h"

using namespace zorvane;
using receipt::Code;

namespace {

// Enters, prints, clears and leaves page mode, and draws text, codes, images and shapes at x, y
// positions. The drawing exports hand the handle's PosPrinter and its Layout to the page
// functions; Layout is the state the calls share. The exports for area, direction and
// SelectPageModeEx receive the same Layout, so they must come before the drawing that relies on
// them. The four plain mode exports send one receipt command and pass no Layout. Null pointers are
// refused before the handle is used.
int DrawEncodedText(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text,
                    const char* encoding) {
  if (text == nullptr) return Refused(0, "text is null");
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::DrawEncodedText(h.PosPrinter(), h.Layout(), x, y, text, encoding);
  });
}

// The binarisation code is checked before any image work; a bad one sends nothing.
template <typename MakeBitmap>
int DrawBitmap(RB_HANDLE handle, int32_t x, int32_t y, int32_t binarization,
               MakeBitmap&& makeBitmap) {
  const auto method = image::BinarizationFromCode(binarization);
  if (!method) return Refused(0, "unknown binarisation method");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const std::optional<image::Bitmap> bitmap = makeBitmap(*method);
    if (!bitmap) return Failed(0, "the image cannot be read or sized", ErrorCode::kBadData);
    return Outcome(page::DrawBitmap(h.PosPrinter(), h.Layout(), x, y, *bitmap), kCommandNotSent,
                   ErrorCode::kWriteFailed);
  });
}

}  // namespace

extern "C" {

// Sends the bare command without units or an area; RB_Page_SelectPageModeEx takes those in the
// same call.
int RB_Page_SelectPageMode(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kSelectPageMode);
}

int RB_Page_ExitPageMode(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kExitPageMode);
}

// Sends only the print command. Clearing the page and leaving page mode are separate calls.
int RB_Page_PrintPage(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kPrintPage);
}

int RB_Page_ClearPage(RB_HANDLE handle) {
  return SendReceiptCommand(handle, Code::kClearPage);
}

// Goes through page::SetPageArea with the Layout instead of SendReceiptCommand, because later
// elements are placed inside this area and the handle must know it.
int RB_Page_SetPageArea(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::SetPageArea(h.PosPrinter(), h.Layout(), x, y, width, height);
  });
}

// The direction passes through Layout for the same reason as the area: it is a setting the placing
// of later elements can depend on.
int RB_Page_SetPageDrawDirection(RB_HANDLE handle, int32_t direction) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::SetDrawDirection(h.PosPrinter(), h.Layout(), direction);
  });
}

// Takes the two units together with the four area values of RB_Page_SetPageArea, so one call can
// replace selecting the mode and setting the area separately.
int RB_Page_SelectPageModeEx(RB_HANDLE handle, int32_t horizontal_unit, int32_t vertical_unit,
                             int32_t x, int32_t y, int32_t width, int32_t height) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::SelectPageModeEx(h.PosPrinter(), h.Layout(), horizontal_unit, vertical_unit, x, y,
                                  width, height);
  });
}

// No encoding is named here, so the caller supplies bytes that already suit the printer. The five
// UTF-16 exports below go through DrawEncodedText instead, which also makes the null check for
// them.
int RB_Page_DrawText(RB_HANDLE handle, int32_t x, int32_t y, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::DrawText(h.PosPrinter(), h.Layout(), x, y, text);
  });
}

int RB_Page_DrawTextInGBK(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, text::kGBK);
}

int RB_Page_DrawTextInBIG5(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, text::kBIG5);
}

int RB_Page_DrawTextInEUCKR(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, text::kEUCKR);
}

int RB_Page_DrawTextInShiftJIS(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, text::kShiftJIS);
}

int RB_Page_DrawTextInUTF8(RB_HANDLE handle, int32_t x, int32_t y, const char16_t* text) {
  return DrawEncodedText(handle, x, y, text, text::kUTF8);
}

// Only the pointer is checked here; barcode_type goes on as given. The data has no length
// argument, so it ends at its first zero byte.
int RB_Page_DrawBarcode(RB_HANDLE handle, int32_t x, int32_t y, int32_t barcode_type,
                        const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::DrawBarcode(h.PosPrinter(), h.Layout(), x, y, barcode_type, data);
  });
}

// The version and the error correction level are passed on unchecked, and the data ends at its
// first zero byte.
int RB_Page_DrawQRCode(RB_HANDLE handle, int32_t x, int32_t y, int32_t version,
                       int32_t error_correction_level, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::DrawQrCode(h.PosPrinter(), h.Layout(), x, y, version, error_correction_level,
                            data);
  });
}

// Checks run from cheap to costly: the data, then the binarisation code in DrawBitmap, then the
// handle, and the decoding last. Null data together with an unknown code therefore reports the
// data.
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
    // Runs only after the binarisation code has been accepted, so a bad code never opens the file.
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
    auto bitmap = image::PixelsToBitmap(source, method);
    if (!bitmap) SayWhyPixelsFail(width, height, stride, pixel_format, data_size);
    return bitmap;
  });
}

int RB_Page_DrawRect(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t colour) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::DrawRect(h.PosPrinter(), h.Layout(), x, y, width, height, colour);
  });
}

// Takes border_width ahead of colour, which RB_Page_DrawRect does not have. Both are plain
// integers, so a swapped pair still compiles.
int RB_Page_DrawBox(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t border_width, int32_t colour) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    return page::DrawBox(h.PosPrinter(), h.Layout(), x, y, width, height, border_width, colour);
  });
}

}  // extern "C"
