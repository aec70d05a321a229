/*
 * Works out the printed size in 64-bit arithmetic and narrows it to 32 bits only after a final
 * range check.
 */
#include "printer/image/TargetSize.h"

namespace zorvane::image {
namespace {

// A proportional side; nullopt when it leaves 32 bits.
std::optional<int64_t> Proportion(uint64_t side, uint64_t wanted, uint64_t reference) {
  // Multiplying before dividing keeps the precision: 300 x 200 at width 384 gets height 200 * 384
  // / 300 = 256. Both factors fit 32 bits, so the product cannot wrap.
  const uint64_t value = side * wanted / reference;
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<int64_t>(value);
}

}  // namespace

std::optional<Size> ComputeTargetSize(uint32_t imageWidth, uint32_t imageHeight,
                                      int32_t targetWidth, int32_t targetHeight) {
  int64_t width = 0;
  int64_t height = 0;
  // An image with a zero side must be taken here, because the proportional branches divide by its
  // width or height.
  if (imageWidth == 0 || imageHeight == 0 || (targetWidth > 0 && targetHeight > 0)) {
    width = targetWidth;
    height = targetHeight;
  } else if (targetWidth > 0) {
    width = targetWidth;
    const auto scaled = Proportion(imageHeight, static_cast<uint64_t>(targetWidth), imageWidth);
    if (!scaled) return std::nullopt;
    height = *scaled;
  } else if (targetHeight > 0) {
    const auto scaled = Proportion(imageWidth, static_cast<uint64_t>(targetHeight), imageHeight);
    if (!scaled) return std::nullopt;
    width = *scaled;
    height = targetHeight;
  } else {
    width = imageWidth;
    height = imageHeight;
  }
  // Also catches a side truncated to 0, such as 1000 x 1 at width 100.
  if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX) return std::nullopt;
  return Size{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

}  // namespace zorvane::image
