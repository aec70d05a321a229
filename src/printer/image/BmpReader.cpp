/*
 * Turns an uncompressed palette or 24-bit bitmap held in memory into top-down RGB rows. Probing
 * and decoding both go through one header parse, which either yields a layout with its palette and
 * pixel rows inside the data or nothing at all. The decoding loop depends on that and indexes the
 * data without further checks. The truncation test reads the headers by itself, because it must
 * also judge bit counts and bit-field files that the parse refuses.
 */
#include "printer/image/BmpReader.h"

#include "printer/image/CheckedSize.h"

namespace zorvane::image {
namespace {

constexpr size_t kFileHeaderSize = 14;
// Offsets of the fields this reader uses; the info header must reach at least its
// compression field (a 40-byte header and its longer successors).
constexpr size_t kInfoHeaderMinSize = 40;

// Built byte by byte, so neither alignment nor the host's byte order matters; the caller must have
// made sure of four readable bytes. The casts keep a top byte of 0x80 or more from being shifted
// into the sign bit of an int.
uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The parsed and bounds-checked layout of a bitmap.
struct BmpLayout {
  ImageInfo info;
  bool topDown = false;
  size_t paletteOffset = 0;
  size_t pixelOffset = 0;
  size_t storedRowBytes = 0;
};

std::optional<BmpLayout> ParseLayout(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kFileHeaderSize + kInfoHeaderMinSize) return std::nullopt;
  if (data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const uint32_t pixelOffset = ReadLE32(data + 10);
  const uint32_t infoSize = ReadLE32(data + 14);
  if (infoSize < kInfoHeaderMinSize) return std::nullopt;
  const auto width = static_cast<int32_t>(ReadLE32(data + 18));
  const auto height = static_cast<int32_t>(ReadLE32(data + 22));
  const uint16_t bitCount = ReadLE16(data + 28);
  const uint32_t compression = ReadLE32(data + 30);
  if (width <= 0 || height == 0 || compression != 0) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return std::nullopt;

  BmpLayout layout;
  layout.topDown = height < 0;
  // Widened before negating, since the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  layout.info = {bitCount, static_cast<uint32_t>(width), static_cast<uint32_t>(rows)};
  if (!IsWorkableImageSize(layout.info.width, layout.info.height)) return std::nullopt;

  layout.paletteOffset = kFileHeaderSize + infoSize;
  if (layout.paletteOffset > size) return std::nullopt;
  if (bitCount != 24) {
    // A full palette is required whatever colour count the header gives, 1024 bytes for 8 bits, so
    // no index found in a pixel can reach past it.
    const size_t paletteBytes = (size_t{1} << bitCount) * 4;
    if (size - layout.paletteOffset < paletteBytes) return std::nullopt;
  }

  // Each stored row is the row's bits rounded up to whole 32-bit words.
  const auto rowBits = CheckedMul(layout.info.width, bitCount);
  if (!rowBits) return std::nullopt;
  // For example, 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16 bytes, one of
  // them padding.
  layout.storedRowBytes = (*rowBits + 31) / 32 * 4;
  const auto pixelBytes = CheckedMul(layout.storedRowBytes, layout.info.height);
  layout.pixelOffset = pixelOffset;
  // The offset is compared with the size first, otherwise the subtraction could wrap and let a
  // short file pass.
  if (!pixelBytes || pixelOffset > size || size - pixelOffset < *pixelBytes) return std::nullopt;
  return layout;
}

// The palette index of dot `x` in a 1-, 4- or 8-bit row.
uint8_t PaletteIndex(const uint8_t* row, uint32_t x, uint16_t bitCount) {
  switch (bitCount) {
    case 1:
      // The leftmost dot is the highest bit: x = 10 reads bit 5 of byte 1.
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
    default:
      return row[x];
  }
}

}  // namespace

bool IsTruncatedBmp(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2 || data[0] != 'B' || data[1] != 'M') return false;
  if (size < kFileHeaderSize + 16) return true;
  const uint32_t pixelOffset = ReadLE32(data + 10);
  const uint32_t infoSize = ReadLE32(data + 14);
  if (infoSize < kInfoHeaderMinSize) return false;  // an old core header: left to others
  if (size < kFileHeaderSize + kInfoHeaderMinSize) return true;
  const auto width = static_cast<int32_t>(ReadLE32(data + 18));
  const auto height = static_cast<int32_t>(ReadLE32(data + 22));
  const uint16_t bitCount = ReadLE16(data + 28);
  const uint32_t compression = ReadLE32(data + 30);
  // Run-length compressed rows have no fixed size; 0 and 3 (bit fields) are stored plainly.
  if ((compression != 0 && compression != 3) || width <= 0 || height == 0 || bitCount == 0)
    return false;
  const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  // The row size is at least 4 here, as width and bit count are above 0, so the division is
  // defined. A product too large for 64 bits is more than any data could hold, hence truncated.
  if (rows > UINT64_MAX / rowBytes) return true;
  const uint64_t pixelBytes = rowBytes * rows;
  return pixelOffset > size || size - pixelOffset < pixelBytes;
}

std::optional<ImageInfo> ProbeBmp(const uint8_t* data, size_t size) {
  const auto layout = ParseLayout(data, size);
  if (!layout) return std::nullopt;
  return layout->info;
}

std::optional<RgbImage> DecodeBmp(const uint8_t* data, size_t size) {
  const auto layout = ParseLayout(data, size);
  if (!layout) return std::nullopt;
  const ImageInfo& info = layout->info;
  const auto rgbBytes = CheckedMul(info.width, info.height, 3);
  if (!rgbBytes) return std::nullopt;

  RgbImage image;
  image.width = info.width;
  image.height = info.height;
  image.pixels.resize(*rgbBytes);
  const uint8_t* palette = data + layout->paletteOffset;
  for (uint32_t y = 0; y < info.height; ++y) {
    // Bottom-up files store the last row first: with height 3, output row 0 comes from stored row
    // 2.
    const uint32_t storedRow = layout->topDown ? y : info.height - 1 - y;
    const uint8_t* row = data + layout->pixelOffset + storedRow * layout->storedRowBytes;
    uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * info.width * 3;
    for (uint32_t x = 0; x < info.width; ++x, out += 3) {
      // Palette entries and 24-bit pixels both begin with blue, green, red, so one swap serves
      // both; they differ in step, 4 bytes against 3.
      const uint8_t* bgr = info.bitsPerPixel == 24
                               ? row + static_cast<size_t>(x) * 3
                               : palette + 4 * PaletteIndex(row, x, info.bitsPerPixel);
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    }
  }
  return image;
}

}  // namespace zorvane::image
