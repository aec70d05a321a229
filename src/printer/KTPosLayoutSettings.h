// What a handle last sent successfully for text, barcodes and the page area. Page mode lays out
// its elements with these values. Never read back from the printer, so it drifts when the
// printer is reset or raw bytes carry the same commands. Every field is written by the exports
// without a lock (each is an independent 32-bit value), hence atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace zorvane {

struct KTPosLayoutSettings {
  std::atomic<int32_t> textBaselineOffset{3};  // dots
  std::atomic<int32_t> lineHeight{32};
  std::atomic<int32_t> textWidthScale{0};
  std::atomic<int32_t> textHeightScale{0};
  std::atomic<int32_t> asciiCharRightSpacing{0};
  std::atomic<int32_t> kanjiCharLeftSpacing{0};
  std::atomic<int32_t> kanjiCharRightSpacing{0};
  std::atomic<int32_t> asciiCharWidth{12};   // dots
  std::atomic<int32_t> asciiCharHeight{24};  // dots
  std::atomic<int32_t> kanjiCharWidth{24};   // dots
  std::atomic<int32_t> kanjiCharHeight{24};  // dots
  std::atomic<int32_t> barcodeUnitWidth{2};
  std::atomic<int32_t> barcodeHeight{60};
  std::atomic<int32_t> barcodeReadableTextPosition{2};
  std::atomic<int32_t> barcodeReadableTextFontType{0};
  std::atomic<int32_t> pageAreaX{0};
  std::atomic<int32_t> pageAreaY{0};
  std::atomic<int32_t> pageAreaWidth{0};
  std::atomic<int32_t> pageAreaHeight{0};
  std::atomic<int32_t> pageDrawDirection{0};
};

}  // namespace zorvane
