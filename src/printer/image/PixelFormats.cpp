/*
 * Checks raw pixels against the caller's buffer and turns them into a bitmap. PixelsToBitmap
 * validates format, size, stride and span first; the helpers rely on that and index without checks
 * of their own. One-bit input is copied with its stride kept, while other input becomes a tightly
 * packed grey image that is then binarised.
 */
#include "printer/image/PixelFormats.h"

#include <cstring>

#include "printer/image/CheckedSize.h"
#include "printer/image/GreyConversion.h"

namespace zorvane::image {
namespace {

// Where red, green, blue and alpha sit in a pixel of a colour format; alpha -1 when absent.
struct ChannelLayout {
  size_t bytesPerPixel;
  int red, green, blue, alpha;
};

std::optional<ChannelLayout> LayoutOf(int32_t format) {
  switch (format) {
    case 4:
      return ChannelLayout{3, 0, 1, 2, -1};
    case 5:
      return ChannelLayout{3, 2, 1, 0, -1};
    case 6:
      return ChannelLayout{4, 1, 2, 3, 0};
    case 7:
      return ChannelLayout{4, 0, 1, 2, 3};
    case 8:
      return ChannelLayout{4, 3, 2, 1, 0};
    case 9:
      return ChannelLayout{4, 2, 1, 0, 3};
    default:
      return std::nullopt;
  }
}

// Gives 0 for one-bit and unknown formats, which PixelsToBitmap keeps from reaching this call.
size_t BytesPerPixel(int32_t format) {
  if (format == 3) return 1;
  const auto layout = LayoutOf(format);
  return layout ? layout->bytesPerPixel : 0;
}

// Swaps nibbles, then bit pairs, then neighbouring bits: 0x01 becomes 0x10, then 0x40, then 0x80.
uint8_t ReverseBits(uint8_t value) {
  value = static_cast<uint8_t>((value & 0xF0) >> 4 | (value & 0x0F) << 4);
  value = static_cast<uint8_t>((value & 0xCC) >> 2 | (value & 0x33) << 2);
  value = static_cast<uint8_t>((value & 0xAA) >> 1 | (value & 0x55) << 1);
  return value;
}

std::optional<Bitmap> OneBitPixels(const PixelSource& source, size_t total) {
  Bitmap bitmap;
  bitmap.width = static_cast<uint32_t>(source.width);
  bitmap.height = static_cast<uint32_t>(source.height);
  bitmap.rowBytes = static_cast<size_t>(source.stride);
  bitmap.bits.assign(source.pixels, source.pixels + total);
  if (source.format == 2) {
    for (uint8_t& byte : bitmap.bits)
      byte = ReverseBits(byte);
  }
  // The caller's row padding may hold anything. It is cleared after the reversal because ClearPads
  // counts dots from the most significant bit.
  ClearPads(bitmap);
  return bitmap;
}

GreyImage GreyPixels(const PixelSource& source) {
  GreyImage grey;
  grey.width = static_cast<uint32_t>(source.width);
  grey.height = static_cast<uint32_t>(source.height);
  grey.stride = grey.width;
  grey.pixels.resize(static_cast<size_t>(grey.width) * grey.height);
  const auto stride = static_cast<size_t>(source.stride);
  uint8_t* out = grey.pixels.data();
  // Grey rows are copied one at a time to drop the source's padding.
  if (source.format == 3) {
    for (uint32_t y = 0; y < grey.height; ++y, out += grey.width)
      std::memcpy(out, source.pixels + y * stride, grey.width);
    return grey;
  }
  // The dereference holds because formats 1 to 3 do not get this far and 4 to 9 all have a layout.
  const ChannelLayout layout = *LayoutOf(source.format);
  for (uint32_t y = 0; y < grey.height; ++y) {
    const uint8_t* pixel = source.pixels + y * stride;
    for (uint32_t x = 0; x < grey.width; ++x, pixel += layout.bytesPerPixel) {
      const uint8_t r = pixel[layout.red], g = pixel[layout.green], b = pixel[layout.blue];
      *out++ = layout.alpha < 0 ? GreyOf(r, g, b) : GreyOverWhite(r, g, b, pixel[layout.alpha]);
    }
  }
  return grey;
}

}  // namespace

bool IsKnownPixelFormat(int32_t format) {
  return format >= 1 && format <= 9;
}

std::optional<Bitmap> PixelsToBitmap(const PixelSource& source, Binarization method) {
  if (source.pixels == nullptr || !IsKnownPixelFormat(source.format)) return std::nullopt;
  if (source.width <= 0 || source.height <= 0 || source.stride <= 0) return std::nullopt;
  const auto width = static_cast<uint32_t>(source.width);
  const auto height = static_cast<uint32_t>(source.height);
  if (!IsWorkableImageSize(width, height)) return std::nullopt;

  // The bytes one row needs, and the bytes all rows span: every row but the last is a full
  // stride apart, the last needs only its own pixels.
  const bool oneBit = source.format == 1 || source.format == 2;
  const auto rowNeed = oneBit ? std::optional<size_t>(BitmapRowBytes(width))
                              : CheckedMul(width, BytesPerPixel(source.format));
  if (!rowNeed || static_cast<size_t>(source.stride) < *rowNeed) return std::nullopt;
  const auto spanBefore = CheckedMul(static_cast<size_t>(source.stride), height - 1);
  if (!spanBefore) return std::nullopt;
  // One-bit rows are copied with their whole stride, so there the last row must be complete too.
  // For format 4 with width 10, height 3 and stride 32, the span is 2 * 32 + 30 = 94 bytes.
  const auto span = CheckedAdd(*spanBefore, oneBit ? static_cast<size_t>(source.stride) : *rowNeed);
  if (!span || source.size < *span) return std::nullopt;

  if (oneBit) return OneBitPixels(source, *span);
  return Binarize(GreyPixels(source), method);
}

// Clears single bits up to the next byte boundary, then the rest of the row at once. With width 10
// and 4 bytes per row, bits 10 to 15 go one by one and bytes 2 and 3 in one memset.
void ClearPads(Bitmap& bitmap) {
  const size_t usedBits = bitmap.width;
  for (size_t row = 0; row < bitmap.height; ++row) {
    uint8_t* line = bitmap.bits.data() + row * bitmap.rowBytes;
    for (size_t bit = usedBits; bit < bitmap.rowBytes * 8; ++bit) {
      if (bit % 8 == 0) {
        std::memset(line + bit / 8, 0, bitmap.rowBytes - bit / 8);
        break;
      }
      line[bit / 8] &= static_cast<uint8_t>(~(0x80u >> (bit % 8)));
    }
  }
}

}  // namespace zorvane::image
