#include "Symbols.h"

#include <qrencode.h>
#include <zint.h>
#include <zorvane/zorvane.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Canvas.h"

namespace zvrender {
namespace {

constexpr int kMaxUnitWidth = 16;
constexpr int kMaxSymbolHeight = 2000;

}  // namespace

bool Code128CommandToSymbolText(const std::string& data, std::string* symbolText,
                                std::string* readable) {
  symbolText->clear();
  readable->clear();
  char set = 0;
  std::size_t i = 0;
  while (i < data.size()) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '{') {
      if (i + 1 >= data.size()) return false;
      const char code = data[i + 1];
      // The first selection becomes a start code and later ones become switch codes, so emptiness
      // of the output decides which: "{B" gives 0x98 at the start but 0x94 after other data. The
      // other escapes fail while no set is chosen, which keeps a start code in first place.
      const bool first = symbolText->empty();
      i += 2;
      switch (code) {
        case 'A':
          symbolText->push_back(static_cast<char>(first ? 0x97 : 0x95));
          set = 'A';
          break;
        case 'B':
          symbolText->push_back(static_cast<char>(first ? 0x98 : 0x94));
          set = 'B';
          break;
        case 'C':
          symbolText->push_back(static_cast<char>(first ? 0x99 : 0x93));
          set = 'C';
          break;
        case '1':
          if (set == 0) return false;
          symbolText->push_back(static_cast<char>(0x96));
          break;
        case '2':
          if (set == 0) return false;
          symbolText->push_back(static_cast<char>(0x91));
          break;
        case '3':
          if (set == 0) return false;
          symbolText->push_back(static_cast<char>(0x90));
          break;
        case 'S':
          if (set != 'A' && set != 'B') return false;
          symbolText->push_back(static_cast<char>(0x92));
          break;
        case '{':
          // A literal brace is sent doubled in sets A and B, because a single one always opens an
          // escape.
          if (set != 'A' && set != 'B') return false;
          symbolText->push_back('{');
          readable->push_back('{');
          break;
        default:
          return false;
      }
      continue;
    }
    if (set == 0) return false;
    // In set C one byte carries two digits, and the leading zero must survive: byte 7 becomes
    // "07", and "{C" followed by bytes 12 and 34 becomes 0x99 and "1234".
    if (set == 'C') {
      if (c > 99) return false;
      const char pair[2] = {static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10)};
      symbolText->append(pair, 2);
      readable->append(pair, 2);
    } else {
      if (c > 127) return false;
      symbolText->push_back(static_cast<char>(c));
      // Control characters are encoded in the bars but have no printable form, so the readable
      // text leaves them out.
      if (c >= 0x20) readable->push_back(static_cast<char>(c));
    }
    ++i;
  }
  return !symbolText->empty();
}

Bitmap DrawBarcode(const BarcodeRequest& request, std::string* readable, std::string* problem) {
  int symbology = -1;
  if (request.type >= 0 && request.type <= 8) symbology = request.type;
  // Both numbering ranges name the same symbologies: type 73 becomes 8, just as type 8 does.
  if (request.type >= 65 && request.type <= 73) symbology = request.type - 65;
  if (symbology < 0) {
    *problem = "barcode type " + std::to_string(request.type) + " is not known";
    return {};
  }
  const int unit = request.unitWidth < 1               ? 1
                   : request.unitWidth > kMaxUnitWidth ? kMaxUnitWidth
                                                       : request.unitWidth;
  const int height = request.height < 1                  ? 1
                     : request.height > kMaxSymbolHeight ? kMaxSymbolHeight
                                                         : request.height;
  std::string text = request.data;
  *readable = request.data;
  if (symbology == 8) {
    std::string symbolText, shown;
    if (!Code128CommandToSymbolText(request.data, &symbolText, &shown)) {
      *problem = "Code 128 data without a valid code-set selection";
      return {};
    }
    text = symbolText;
    *readable = shown;
    // The rewritten text holds explicit start and switch codes, so it needs the symbology that
    // takes them, not number 8.
    symbology = 11;
  }
  // The library receives a C string, so a zero byte would silently cut the symbol short. This
  // check comes after the Code 128 rewrite, where set C has already turned byte 0 into "00".
  if (text.find('\0') != std::string::npos) {
    *problem = "barcode data holds a zero byte";
    return {};
  }
  const std::int32_t width = RB_Barcode_GetBarcodeWidth(symbology, unit, text.c_str());
  if (width <= 0) {
    *problem = "barcode data rejected by the symbology";
    return {};
  }
  // One 32-bit pixel per dot, while the capacity is passed in bytes: a width of 200 needs 800. The
  // drawn width must equal the measured one, since the copy below indexes the row by it.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  std::int32_t outWidth = 0, outHeight = 0;
  if (RB_Barcode_GetBarcodeRGBAData(symbology, unit, 1, 0, 1, text.c_str(), row.data(),
                                    static_cast<std::int32_t>(row.size() * 4), &outWidth,
                                    &outHeight) != 1 ||
      outWidth != width) {
    *problem = "barcode could not be drawn";
    return {};
  }
  Bitmap bars = MakeBitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bars.dots[static_cast<std::size_t>(y) * width + x] = row[static_cast<std::size_t>(x)] ? 1 : 0;
    }
  }
  return bars;
}

Bitmap DrawQrCode(const std::uint8_t* data, std::size_t size, int version, int level,
                  int moduleSize, std::string* problem, int maxWidth, int maxHeight) {
  if (size == 0 || size > 7089) {
    *problem = "QR code data of " + std::to_string(size) + " bytes";
    return {};
  }
  if (version < 0 || version > 40) version = 0;
  if (level < 0) level = 0;
  if (level > 3) level = 3;
  if (moduleSize < 1) moduleSize = 1;
  if (moduleSize > kMaxUnitWidth) moduleSize = kMaxUnitWidth;
  QRcode* symbol =
      QRcode_encodeData(static_cast<int>(size), data, version, static_cast<QRecLevel>(level));
  if (!symbol) {
    *problem = "QR code cannot hold the data at this version and level";
    return {};
  }
  const int modules = symbol->width;
  const int side = modules * moduleSize;
  // Cropping happens before allocation, so a large symbol costs no more than its visible part. A
  // limit of zero or less leaves no dots and sets no problem.
  Bitmap out =
      MakeBitmap(std::max(0, std::min(side, maxWidth)), std::max(0, std::min(side, maxHeight)));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer division maps each dot back to its module, and bit 0 of the module byte is its
      // colour. With 21 modules of 3 dots, dot (10, 4) reads column 3 of row 1, entry 24.
      out.dots[static_cast<std::size_t>(y) * out.width + x] =
          symbol->data[(y / moduleSize) * modules + x / moduleSize] & 1;
    }
  }
  QRcode_free(symbol);
  return out;
}

Bitmap DrawPdf417(const std::string& data, const Pdf417Request& request, std::string* problem,
                  int maxWidth) {
  if (data.empty()) {
    *problem = "PDF417 without data";
    return {};
  }
  const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(),
                                                                    ZBarcode_Delete);
  if (!symbol) {
    *problem = "PDF417: out of memory";
    return {};
  }
  symbol->symbology = request.truncated ? BARCODE_PDF417COMP : BARCODE_PDF417;
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = request.level >= 0 && request.level <= 8 ? request.level : -1;
  symbol->option_2 = request.columns >= 1 && request.columns <= 30 ? request.columns : 0;
  symbol->option_3 = request.rows >= 3 && request.rows <= 90 ? request.rows : 0;
  const int result =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
  if (result >= ZINT_ERROR) {
    *problem = std::string("PDF417 cannot hold the data with these settings: ") + symbol->errtxt;
    return {};
  }
  // A warning: drawn, with the settings zint had to change.
  if (result != 0) *problem = std::string("PDF417 drawn otherwise than asked: ") + symbol->errtxt;
  const int module = std::clamp(request.moduleWidth, 1, 8);
  const int rowDots = module * std::clamp(request.rowHeight, 1, 8);
  const int width = std::min(symbol->width * module, maxWidth);
  Bitmap out = MakeBitmap(std::max(width, 0), symbol->rows * rowDots);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* row = symbol->encoded_data[y / rowDots];
    for (int x = 0; x < out.width; ++x) {
      const int column = x / module;  // zint keeps each row's modules packed, lowest bit first
      out.dots[static_cast<std::size_t>(y) * out.width + x] =
          (row[column >> 3] >> (column & 7)) & 1;
    }
  }
  return out;
}

}  // namespace zvrender
