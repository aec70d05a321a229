/*
 * Builds printer command bytes from a bitmap in one of three raster encodings, chosen through
 * RasterCommand, and in a separate graphics-buffer form that takes bare rows. The strip and row
 * encoders first reject a bitmap whose bits do not cover its rows. Sizes that would not fit the
 * commands' 16-bit fields are refused with nullopt rather than cut short. Run-length and JBIG
 * output is sized in a first pass and written in a second, and both passes must split the image
 * alike.
 */
#include "printer/image/RasterCommands.h"

#include <algorithm>

#include "printer/image/CheckedSize.h"
#include "printer/image/JbigCodec.h"

namespace zorvane::image {
namespace {

constexpr size_t kMax16 = 0xFFFF;

// Low byte first, so 0x0130 goes out as 30 01. Higher bits are dropped, so callers have to bound
// the value beforehand.
void PutLE16(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutLE32(std::vector<uint8_t>& out, size_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

// Also true when `bits` is shorter than its rows, so the encoders can read each row without
// further checks.
bool IsEmpty(const Bitmap& bitmap) {
  return bitmap.height == 0 || bitmap.rowBytes == 0 ||
         bitmap.bits.size() < bitmap.rowBytes * bitmap.height;
}

// Runs of equal bytes in a row; nullopt when one run is longer than 255 or the pairs would be
// no shorter than the raw row (or longer than a byte can count).
std::optional<size_t> PairBytes(const uint8_t* row, size_t rowBytes) {
  size_t pairs = 0;
  for (size_t i = 0; i < rowBytes;) {
    size_t run = 1;
    while (i + run < rowBytes && row[i + run] == row[i])
      ++run;
    // A longer run is not split into two pairs; the whole row goes out raw instead.
    if (run > 255) return std::nullopt;
    ++pairs;
    // Equal length already counts as no gain: the row AA AA AA BB would need two pairs, again 4
    // bytes, and stays raw. On wide rows the limit is 127 pairs, 254 bytes.
    if (2 * pairs >= rowBytes || 2 * pairs > 255) return std::nullopt;
    i += run;
  }
  return 2 * pairs;
}

// Bytes of one run-length row command including its 5-byte header.
size_t RunLengthRowSize(const uint8_t* row, size_t rowBytes) {
  const auto pairs = PairBytes(row, rowBytes);
  // The 5 is three command bytes and the 16-bit length; the 1 is the payload's leading byte.
  return 5 + 1 + (pairs ? *pairs : rowBytes);
}

}  // namespace

std::optional<RasterCompression> RasterCompressionFromCode(int32_t code) {
  switch (code) {
    case 0:
      return RasterCompression::kPlainStrips;
    case 1:
      return RasterCompression::kRunLengthRows;
    case 2:
      return RasterCompression::kJbigStrips;
    default:
      return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> PlainRasterStrips(const Bitmap& bitmap) {
  if (IsEmpty(bitmap) || bitmap.rowBytes > kMax16) return std::nullopt;
  // Rounded up, so that a shorter last strip has its header counted as well.
  const size_t strips = (bitmap.height + kPlainStripRows - 1) / kPlainStripRows;
  const auto headers = CheckedMul(strips, 8);
  const auto total = headers ? CheckedAdd(*headers, bitmap.rowBytes * bitmap.height) : headers;
  if (!total) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(*total);
  for (uint32_t top = 0; top < bitmap.height; top += kPlainStripRows) {
    const uint32_t rows = std::min(kPlainStripRows, bitmap.height - top);
    out.insert(out.end(), {0x1D, 0x76, 0x30, 0x00});
    PutLE16(out, bitmap.rowBytes);
    PutLE16(out, rows);
    const uint8_t* first = bitmap.bits.data() + top * bitmap.rowBytes;
    out.insert(out.end(), first, first + rows * bitmap.rowBytes);
  }
  return out;
}

// The leading byte tells the two forms apart: 0 means a raw row follows, anything else is the
// length of the (value, run) pairs. Five bytes of 00 and three of FF become 04 00 05 FF 03. A row
// that is not empty has at least one pair, so the pair form cannot start with 0.
std::vector<uint8_t> RunLengthPayload(const uint8_t* row, size_t rowBytes) {
  std::vector<uint8_t> payload;
  const auto pairs = PairBytes(row, rowBytes);
  if (!pairs) {
    payload.reserve(rowBytes + 1);
    payload.push_back(0x00);
    payload.insert(payload.end(), row, row + rowBytes);
    return payload;
  }
  payload.reserve(*pairs + 1);
  payload.push_back(static_cast<uint8_t>(*pairs));
  for (size_t i = 0; i < rowBytes;) {
    size_t run = 1;
    while (i + run < rowBytes && row[i + run] == row[i])
      ++run;
    payload.push_back(row[i]);
    payload.push_back(static_cast<uint8_t>(run));
    i += run;
  }
  return payload;
}

std::optional<std::vector<uint8_t>> RunLengthRows(const Bitmap& bitmap) {
  // p = rowBytes + 1 must fit 16 bits for the raw form.
  if (IsEmpty(bitmap) || bitmap.rowBytes + 1 > kMax16) return std::nullopt;
  // The sum matches what the second loop writes because PairBytes picks the form in both.
  size_t total = 0;
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    const auto sum = CheckedAdd(
        total, RunLengthRowSize(bitmap.bits.data() + y * bitmap.rowBytes, bitmap.rowBytes));
    if (!sum) return std::nullopt;
    total = *sum;
  }
  std::vector<uint8_t> out;
  out.reserve(total);
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    const std::vector<uint8_t> payload =
        RunLengthPayload(bitmap.bits.data() + y * bitmap.rowBytes, bitmap.rowBytes);
    out.insert(out.end(), {0x1F, 0x28, 0x50});
    PutLE16(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

std::optional<std::vector<uint8_t>> JbigRasterStrips(const Bitmap& bitmap) {
  // The width travels as 16 bits in dots, so a row may have at most 8191 bytes, or 65528 dots.
  if (IsEmpty(bitmap) || bitmap.rowBytes > kMax16 / 8) return std::nullopt;
  // The full row length is encoded, pad dots included, so set bits in the pads would be encoded as
  // black dots.
  const auto width = static_cast<uint32_t>(8 * bitmap.rowBytes);
  std::vector<std::vector<uint8_t>> entities;
  size_t total = 0;
  for (uint32_t top = 0; top < bitmap.height; top += kJbigStripRows) {
    Bitmap strip;
    strip.width = width;
    strip.height = std::min(kJbigStripRows, bitmap.height - top);
    strip.rowBytes = bitmap.rowBytes;
    const uint8_t* first = bitmap.bits.data() + top * bitmap.rowBytes;
    strip.bits.assign(first, first + strip.height * bitmap.rowBytes);
    auto entity = EncodeJbig(strip, width);
    // The length field counts the entity and the three bytes after it.
    if (!entity || entity->size() + 3 > kMax16) return std::nullopt;
    // The 8 is three command bytes, two for the length, two for the width and one for the row
    // count.
    total += 8 + entity->size();
    entities.push_back(std::move(*entity));
  }
  std::vector<uint8_t> out;
  out.reserve(total);
  uint32_t top = 0;
  for (const std::vector<uint8_t>& entity : entities) {
    const uint32_t rows = std::min(kJbigStripRows, bitmap.height - top);
    out.insert(out.end(), {0x1F, 0x28, 0x4A});
    PutLE16(out, entity.size() + 3);
    PutLE16(out, width);
    // The row count has a single byte, so kJbigStripRows must not exceed 255.
    out.push_back(static_cast<uint8_t>(rows));
    out.insert(out.end(), entity.begin(), entity.end());
    top += rows;
  }
  return out;
}

// `bits` must hold rowBytes * rows bytes, as no size is passed to check against.
std::optional<std::vector<uint8_t>> GraphicsBufferCommand(const uint8_t* bits, size_t rowBytes,
                                                          uint32_t rows) {
  if (bits == nullptr || rowBytes == 0 || rows == 0) return std::nullopt;
  // Rounded up to a multiple of 8: 20 rows become 24, and four blank rows are appended below.
  const size_t paddedRows = (static_cast<size_t>(rows) + 7) / 8 * 8;
  // x and y travel as 16-bit values: a larger raster has no correct command.
  if (rowBytes > kMax16 / 8 || paddedRows > kMax16) return std::nullopt;
  const size_t data = rowBytes * paddedRows;
  if (data + 10 > UINT32_MAX) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(16 + data + 9);
  out.insert(out.end(), {0x1D, 0x38, 0x4C});
  // The length counts what follows it: six parameter bytes, two 16-bit sizes and the raster.
  PutLE32(out, data + 10);
  out.insert(out.end(), {0x30, 0x70, 0x30, 0x01, 0x01, 0x31});
  PutLE16(out, 8 * rowBytes);
  PutLE16(out, paddedRows);
  out.insert(out.end(), bits, bits + rowBytes * rows);
  out.resize(out.size() + rowBytes * (paddedRows - rows), 0x00);
  // This closing command has the same shape, with a length of 2 for its last two bytes.
  out.insert(out.end(), {0x1D, 0x38, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x30, 0x02});
  return out;
}

std::optional<std::vector<uint8_t>> RasterCommand(const Bitmap& bitmap,
                                                  RasterCompression compression) {
  switch (compression) {
    case RasterCompression::kPlainStrips:
      return PlainRasterStrips(bitmap);
    case RasterCompression::kRunLengthRows:
      return RunLengthRows(bitmap);
    case RasterCompression::kJbigStrips:
      return JbigRasterStrips(bitmap);
  }
  // Reached when `compression` matches none of the cases, since the switch has no default.
  return std::nullopt;
}

}  // namespace zorvane::image
