// What a handle last sent successfully for text, barcodes and the page area. Page mode lays out
// its elements with these values. Never read back from the printer, so it drifts when the
// printer is reset or raw bytes carry the same commands.
#pragma once

#include <cstdint>
#include <mutex>

namespace zorvane {

// The page area and the direction it is drawn in: set by separate commands, read together.
struct PageAreaSettings {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t direction = 0;
};

struct KTPosLayoutSettings {
  int32_t textBaselineOffset = 3;  // dots
  int32_t lineHeight = 32;
  int32_t textWidthScale = 0;
  int32_t textHeightScale = 0;
  int32_t asciiCharRightSpacing = 0;
  int32_t kanjiCharLeftSpacing = 0;
  int32_t kanjiCharRightSpacing = 0;
  int32_t asciiCharWidth = 12;   // dots
  int32_t asciiCharHeight = 24;  // dots
  int32_t kanjiCharWidth = 24;   // dots
  int32_t kanjiCharHeight = 24;  // dots
  int32_t barcodeUnitWidth = 2;
  int32_t barcodeHeight = 60;
  int32_t barcodeReadableTextPosition = 2;
  int32_t barcodeReadableTextFontType = 0;
  PageAreaSettings pageArea;
};

// A handle's settings, changed by the command exports of any thread. Layout works on one
// snapshot, so it never sees a page area half-way through an update.
class PosLayoutStore {
 public:
  KTPosLayoutSettings Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
  }

  // `change(KTPosLayoutSettings&)` runs under the lock: several fields change as one.
  template <typename Change>
  void Update(Change&& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(values_);
  }

 private:
  mutable std::mutex mutex_;
  KTPosLayoutSettings values_;
};

}  // namespace zorvane
