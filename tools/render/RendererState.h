// The command decoder's state, shared by the files that decode the command families: the
// stream still to be split into commands, the text decoding mode, the stored symbol and
// graphics data, and the printer model that draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Printer.h"
#include "ReceiptRenderer.h"
#include "Symbols.h"
#include "TextDecoder.h"
#include "Unifont.h"

namespace zvrender {

constexpr std::size_t kNeedMore = 0;
constexpr std::size_t kMaxPayload = 16u << 20;  // larger payloads are skipped, not kept
constexpr std::size_t kMaxTerminatedText = 4096;
constexpr std::size_t kMaxProblems = 200;
constexpr int kMaxJbigWidth = 1 << 20;
// Symbols of one double QR command that are drawn (the library sends two).
constexpr std::size_t kMaxDoubleQrSymbols = 8;

inline std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint16_t Be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Parameters that printers accept both as 0, 1, 2 ... and as the digits '0', '1', '2' ...
inline int DigitOrValue(std::uint8_t n) {
  return n >= '0' && n <= '9' ? n - '0' : n;
}

inline std::string Hex(std::uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[byte >> 4], kDigits[byte & 15]};
}

struct ReceiptRenderer::State {
  explicit State(RenderOptions renderOptions) : options(std::move(renderOptions)) {
    if (options.dotWidth < 8 || options.dotWidth > 4096) {
      setupError = "dot width " + std::to_string(options.dotWidth) + " out of range (8 to 4096)";
      options.dotWidth = std::clamp(options.dotWidth, 8, 4096);
    }
    if (options.maxSheetRows < 1 || options.maxSheetRows > 100000) {
      setupError =
          "sheet row limit " + std::to_string(options.maxSheetRows) + " out of range (1 to 100000)";
      options.maxSheetRows = std::clamp(options.maxSheetRows, 1, 100000);
    }
    font = Unifont::Load(options.fontPath, setupError.empty() ? &setupError : nullptr);
    if (!font && setupError.empty()) setupError = "the font cannot be read";
    printer = std::make_unique<Printer>(
        options.dotWidth, options.maxSheetRows, font,
        [this](const std::string& what) { Report(what); }, options.onSheet);
  }

  void Report(const std::string& what) {
    if (problems.size() < kMaxProblems) {
      problems.push_back({commandOffset, what});
    } else if (problems.size() == kMaxProblems) {
      problems.push_back({commandOffset, "further problems not listed"});
    }
  }

  void Consume(const std::uint8_t* data, std::size_t size, bool atEnd);
  std::size_t Step(const std::uint8_t* p, std::size_t n);
  std::size_t Text(const std::uint8_t* p, std::size_t n);

  void Barcode(int type, const std::string& data);
  void StoredSymbol(const std::uint8_t* payload, std::size_t size);
  void Graphics(const std::uint8_t* payload, std::size_t size);
  void ColumnImage(int mode, std::size_t columns, const std::uint8_t* bits);
  void RasterStrip(int mode, std::size_t bytesPerRow, std::size_t rows, const std::uint8_t* bits);
  Bitmap VisibleRows(const std::uint8_t* bits, std::size_t bytesPerRow, std::size_t rows);
  std::u32string DecodeText(const std::string& bytes);
  std::size_t DoubleQr(const std::uint8_t* p, std::size_t n);

  RenderOptions options;
  std::string setupError;
  std::shared_ptr<const Unifont> font;
  std::unique_ptr<Printer> printer;
  TextDecoder decoder;
  std::vector<RenderProblem> problems;

  std::vector<std::uint8_t> pending;
  std::size_t pendingStart = 0;
  std::size_t streamOffset = 0;  // stream offset of pending[pendingStart]
  std::size_t commandOffset = 0;
  std::uint64_t skipping = 0;

  bool multiByte = false;
  MultiByteEncoding encoding = MultiByteEncoding::kGbk;
  int codePage = 0;

  int qrModule = 3;
  int qrLevel = 0;
  std::string qrData;
  Pdf417Request pdf;
  std::string pdfData;
  Bitmap graphics;
};

}  // namespace zvrender
