/*
 * Encodes text with libqrencode and copies the result into a grid of its own, which DrawQrImage
 * turns into pixels without margin or scaling.
 */
#include "printer/barcode/QrSymbol.h"

#include <qrencode.h>

#include <memory>

namespace zorvane::barcode {
namespace {

constexpr int32_t kMaxQrVersion = 40;

struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::optional<QrSymbol> EncodeQr(const char* text, int32_t version, int32_t level) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  if (version < 0 || version > kMaxQrVersion || level < QR_ECLEVEL_L || level > QR_ECLEVEL_H)
    return std::nullopt;
  // The owner frees the library's symbol on each return path, including the failure below.
  std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeString8bit(text, version, static_cast<QRecLevel>(level)));
  if (!code || code->width <= 0) return std::nullopt;
  QrSymbol symbol;
  symbol.width = code->width;
  const size_t count = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
  symbol.modules.resize(count);
  // Only the lowest bit of a libqrencode module tells dark from light; the others hold flags about
  // its role.
  for (size_t i = 0; i < count; ++i)
    symbol.modules[i] = code->data[i] & 1;
  return symbol;
}

bool DrawQrImage(const char* text, int32_t version, int32_t level, uint32_t light, uint32_t dark,
                 uint32_t* pixels, size_t capacityBytes, int32_t& width) {
  if (pixels == nullptr) return false;
  const auto symbol = EncodeQr(text, version, level);
  if (!symbol) return false;
  // The capacity is in bytes, at four per pixel: a version 40 symbol, 177 modules wide, needs
  // 125316.
  if (4 * static_cast<uint64_t>(symbol->modules.size()) > capacityBytes) return false;
  for (size_t i = 0; i < symbol->modules.size(); ++i)
    pixels[i] = symbol->modules[i] != 0 ? dark : light;
  width = symbol->width;
  return true;
}

}  // namespace zorvane::barcode
