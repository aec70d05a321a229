/*
 * Tells PNG from JPEG by the leading bytes and decodes no pixels. ReadPictureSize tries the PNG
 * header first, then walks the JPEG segments to the first frame header. Bytes are read only after
 * a length check, and the result is written only on success.
 */
#include "PictureSize.h"

#include <cstring>

namespace zorvane::printerapp {
namespace {

uint32_t BigEndian32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

uint32_t BigEndian16(const uint8_t* at) {
  return (uint32_t{at[0]} << 8) | at[1];
}

bool Png(const uint8_t* data, size_t size, PictureSize& out) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes reach the end of the height: signature 8, chunk length 4, type 4, width 4, height 4.
  if (size < 24 || std::memcmp(data, kSignature, 8) != 0) return false;
  if (std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  const uint32_t width = BigEndian32(data + 16);
  const uint32_t height = BigEndian32(data + 20);
  // Checked before the casts, since a larger value does not fit a 32-bit int.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return true;
}

bool Jpeg(const uint8_t* data, size_t size, PictureSize& out) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const size_t length = BigEndian16(data + at + 2);
    if (length < 2) return false;
    // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > size) return false;
      const uint32_t height = BigEndian16(data + at + 5);
      const uint32_t width = BigEndian16(data + at + 7);
      if (width == 0 || height == 0) return false;
      out.width = static_cast<int>(width);
      out.height = static_cast<int>(height);
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before a frame
    // The length counts its own two bytes but not the marker's: from 2 with length 16, the next
    // marker is at 20.
    at += 2 + length;
  }
  return false;
}

}  // namespace

bool ReadPictureSize(const uint8_t* data, size_t size, PictureSize& out) {
  if (data == nullptr) return false;
  return Png(data, size, out) || Jpeg(data, size, out);
}

}  // namespace zorvane::printerapp
