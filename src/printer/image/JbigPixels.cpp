/*
 * Goes between raw pixels and JBIG entities by way of one-bit bitmaps. Compressing runs the
 * encoder once to measure and again to copy; decoding expands each dot to a 32-bit value chosen by
 * the caller.
 */
#include "printer/image/JbigPixels.h"

#include "printer/image/JbigCodec.h"

namespace zorvane::image {

size_t CompressPixelsToJbig(const PixelSource& source, int32_t binarization, uint8_t* out,
                            size_t capacity) {
  const auto method = BinarizationFromCode(binarization);
  if (!method) return 0;
  const auto bitmap = PixelsToBitmap(source, *method);
  if (!bitmap) return 0;
  // Measured first, so a buffer that is too small is left untouched.
  const size_t total = EncodeJbig(*bitmap, bitmap->width, nullptr, 0, nullptr);
  if (out == nullptr) return total;
  if (total > capacity) return 0;
  size_t copied = 0;
  if (EncodeJbig(*bitmap, bitmap->width, out, capacity, &copied) != total || copied != total)
    return 0;
  return total;
}

// The caller must provide room for width x height values at `out`, as no capacity is passed in.
bool DecodeJbigToColours(const uint8_t* data, size_t size, uint32_t white, uint32_t black,
                         uint32_t* out, uint32_t& width, uint32_t& height) {
  width = 0;
  height = 0;
  if (out == nullptr) return false;
  const auto decoded = DecodeJbig(data, size, true);
  if (!decoded) return false;
  for (uint32_t y = 0; y < decoded->height; ++y) {
    const uint8_t* row = decoded->bits.data() + y * decoded->rowBytes;
    // Dot 10 sits in byte 1 and is shifted down by 7 - 2 = 5.
    for (uint32_t x = 0; x < decoded->width; ++x)
      *out++ = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? black : white;
  }
  width = decoded->width;
  height = decoded->height;
  return true;
}

}  // namespace zorvane::image
