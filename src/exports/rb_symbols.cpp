// The handle-less symbol exports: one-dimensional barcodes and QR codes as widths and 32-bit
// pixel images.
#include <cstring>
#include <string_view>

#include "exports/ExportGuard.h"
#include "printer/barcode/BarcodeSymbol.h"
#include "printer/barcode/QrSymbol.h"

using namespace zorvane;

namespace {

// The text when it is 1 to 200 bytes long (only 201 bytes are ever looked at).
std::string_view BarcodeText(const char* text) {
  // Null, empty and overlong text all end as an empty view, so callers have a single case to
  // handle.
  if (text == nullptr) return {};
  // Looking one byte past the limit is what tells the cases apart: 200 bytes give 200 and pass,
  // while anything longer gives 201 and is turned away without a scan to its end.
  const size_t length = strnlen(text, barcode::kMaxTextBytes + 1);
  return length > barcode::kMaxTextBytes ? std::string_view() : std::string_view(text, length);
}

// Cast directly, a capacity of -1 would become the largest size_t and lift the limit on the pixel
// buffer; here it counts as no room.
size_t Capacity(int32_t capacity) {
  return capacity > 0 ? static_cast<size_t>(capacity) : 0;
}

}  // namespace

extern "C" {

int32_t RB_Barcode_GetBarcodeWidth(int32_t type, int32_t unit_width, const char* text) {
  return Guarded(0, [&] {
    const int32_t width = barcode::BarcodeWidth(type, unit_width, BarcodeText(text));
    return width > 0
               ? width
               : Failed(0, "the text cannot be drawn as this barcode", ErrorCode::kBadArgument);
  });
}

int RB_Barcode_GetBarcodeRGBAData(int32_t type, int32_t unit_width, int32_t height,
                                  uint32_t background_colour, uint32_t bar_colour, const char* text,
                                  uint32_t* pixels, int32_t capacity, int32_t* width,
                                  int32_t* out_height) {
  return Guarded(0, [&] {
    const barcode::BarcodeImageRequest request{type, unit_width, height, background_colour,
                                               bar_colour};
    int32_t w = 0, h = 0;
    if (!barcode::DrawBarcodeImage(request, BarcodeText(text), pixels, Capacity(capacity), w, h))
      return Failed(0, "the barcode cannot be drawn (text, type, sizes or capacity)",
                    ErrorCode::kBadArgument);
    if (width != nullptr) *width = w;
    if (out_height != nullptr) *out_height = h;
    return 1;
  });
}

int32_t RB_Qrcode_GetQrcodeWidth(const char* text, int32_t version, int32_t level) {
  return Guarded(0, [&] {
    const auto symbol = barcode::EncodeQr(text, version, level);
    return symbol
               ? symbol->width
               : Failed(0, "the text cannot be encoded as this QR code", ErrorCode::kBadArgument);
  });
}

int RB_Qrcode_GetQrcodeRGBAData(const char* text, int32_t version, int32_t level,
                                uint32_t light_colour, uint32_t dark_colour, uint32_t* pixels,
                                int32_t capacity, int32_t* width, int32_t* height) {
  return Guarded(0, [&] {
    int32_t w = 0;
    if (!barcode::DrawQrImage(text, version, level, light_colour, dark_colour, pixels,
                              Capacity(capacity), w))
      return Failed(0, "the QR code cannot be drawn (text, version, level or capacity)",
                    ErrorCode::kBadArgument);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = w;
    return 1;
  });
}

}  // extern "C"
