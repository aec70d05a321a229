// The JBIG exports: compression of raw pixels into a T.85 entity, checked by the library's own
// decoder and by JBIG-KIT's jbgtopbm as an independent reader, and decoding back to pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/ImageFixtures.h"
#include "support/TempDir.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

// A 1-bit image (format 1) of width x height with rows of `stride` bytes, random dots with
// clear pads.
std::vector<uint8_t> RandomDots(int32_t width, int32_t height, int32_t stride, uint32_t seed) {
  // The standard fixes the output sequence of std::mt19937, so a seed gives the same dots on every
  // platform and a failing test can be repeated exactly.
  std::mt19937 random(seed);
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Sets about one dot in three. Dot x lives in byte x / 8, counted from the top bit: x = 10
      // gives byte 1 and mask 0x20. Because x stops at width, the pad bits after the last dot stay
      // zero, and the PBM comparison relies on that.
      if (random() % 3 == 0) bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return bits;
}

// Asks for the length first, then compresses into a buffer of exactly that size with the same
// arguments. A refused length gives an empty vector, so callers must check for empty before they
// index or decode the result.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                              int32_t stride, int32_t format) {
  const auto size = static_cast<int32_t>(pixels.size());
  const int32_t length =
      RB_Image_GetCompressToJBIGDataLength(pixels.data(), size, width, height, stride, format, 0);
  if (length <= 0) return {};
  std::vector<uint8_t> entity(static_cast<size_t>(length));
  const int32_t written = RB_Image_GetCompressToJBIGDataBytes(
      pixels.data(), size, width, height, stride, format, 0, entity.data(), length);
  // Not fatal: a differing count marks the calling test as failed, but the entity is still
  // returned.
  EXPECT_EQ(written, length);
  return entity;
}

// The dots of a PBM (P4) file: 1 = black, most significant bit first, like the bitmap.
bool ReadPbm(const std::string& path, int& width, int& height, std::vector<uint8_t>& bits) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic >> width >> height;
  // Reading the height stops in front of the single whitespace byte that ends the header. It must
  // be consumed here, or every dot byte would be shifted by one.
  in.get();
  if (!in || magic != "P4") return false;
  // PBM rows are padded to whole bytes, so 61 dots take (61 + 7) / 8 = 8 bytes.
  bits.resize(static_cast<size_t>((width + 7) / 8) * height);
  in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  // A file with fewer dot bytes than its header promises is refused.
  return static_cast<size_t>(in.gcount()) == bits.size();
}

TEST(JbigCompress, RoundTripsThroughTheLibrarysDecoder) {
  // 83 dots need 11 bytes per row, with 5 pad bits in the last one, so the round trip covers a
  // width that is not a multiple of 8.
  const int32_t width = 83, height = 300, stride = 11;
  const auto pixels = RandomDots(width, height, stride, 1);
  const auto entity = Compress(pixels, width, height, stride, 1);
  ASSERT_FALSE(entity.empty());
  int32_t w = -1, h = -1;
  ASSERT_EQ(RB_Image_DecodeImageSizeFromJBIGData(entity.data(), static_cast<int32_t>(entity.size()),
                                                 &w, &h),
            1);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  // The filler is neither of the two colours requested below, so a dot the decoder leaves
  // unwritten fails the comparison.
  std::vector<uint32_t> rgba(static_cast<size_t>(w) * h, 0x12345678);
  // The first colour is for clear dots, the second for set ones, as the loop below checks.
  ASSERT_EQ(RB_Image_DecodeRGBAImageFromJBIGData(entity.data(), static_cast<int32_t>(entity.size()),
                                                 0xFFFFFFFF, 0xFF000000, rgba.data(), &w, &h),
            1);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool black = (pixels[y * stride + x / 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(rgba[y * width + x], black ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
    }
  }
}

TEST(JbigCompress, JbgtopbmReadsTheEntity) {
  // A missing tool fails the test instead of skipping it, so the independent check cannot drop out
  // unnoticed.
  ASSERT_TRUE(HaveTool("jbgtopbm")) << "jbgtopbm (package jbigkit-bin) is needed";
  TempDir dir;
  const int32_t width = 61, height = 140, stride = 8;
  const auto pixels = RandomDots(width, height, stride, 2);
  const auto entity = Compress(pixels, width, height, stride, 1);
  ASSERT_FALSE(entity.empty());
  // The iterator pair keeps zero bytes in the entity; building the string from a char pointer
  // would stop at the first one.
  WriteWholeFile(dir.File("image.jbg"), std::string(entity.begin(), entity.end()));
  const auto result =
      RunTool("jbgtopbm " + dir.File("image.jbg") + " " + dir.File("image.pbm") + " 2>&1");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  int w = 0, h = 0;
  std::vector<uint8_t> bits;
  ASSERT_TRUE(ReadPbm(dir.File("image.pbm"), w, h, bits));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  // The stride equals the PBM row length, so whole bytes can be compared. This includes the 3 pad
  // bits of each row, which are zero in the source and must be zero in the tool's output too.
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < 8; ++x)  // (61 + 7) / 8 bytes per PBM row
      ASSERT_EQ(bits[y * 8 + x], pixels[y * stride + x]) << y;
  }
}

// A stride of 2 bytes has room for 16 dots; the entity must record the real width of 10, not the
// padded one.
TEST(JbigCompress, TenDotsWideStaysTenWide) {
  const auto pixels = RandomDots(10, 4, 2, 3);
  const auto entity = Compress(pixels, 10, 4, 2, 1);
  // The BIH is 20 bytes long. The check is fatal because the next lines index into it.
  ASSERT_GE(entity.size(), 20u);
  // The header (BIH) carries the width as a 32-bit big-endian number at offset 4.
  EXPECT_EQ(entity[4] << 24 | entity[5] << 16 | entity[6] << 8 | entity[7], 10);
  int32_t w = 0, h = 0;
  ASSERT_EQ(RB_Image_DecodeImageSizeFromJBIGData(entity.data(), static_cast<int32_t>(entity.size()),
                                                 &w, &h),
            1);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 4);
}

TEST(JbigCompress, ABufferOneByteShortFails) {
  // Format 3 is used here with one byte per pixel: stride 40 times 30 rows gives the 1200 bytes
  // passed as size.
  const std::vector<uint8_t> grey(40 * 30, 100);
  const int32_t length = RB_Image_GetCompressToJBIGDataLength(grey.data(), 1200, 40, 30, 40, 3, 2);
  ASSERT_GT(length, 0);
  // One byte longer than the entity, so the last byte acts as a guard against writing too far.
  std::vector<uint8_t> buffer(static_cast<size_t>(length) + 1, 0xEE);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataBytes(grey.data(), 1200, 40, 30, 40, 3, 2, buffer.data(),
                                                length - 1),
            0);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }))
      << "a buffer that is too small is left untouched";
  // The same call with the exact length succeeds, which shows that only the missing byte caused
  // the failure above.
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataBytes(grey.data(), 1200, 40, 30, 40, 3, 2, buffer.data(),
                                                length),
            length);
  EXPECT_EQ(buffer[static_cast<size_t>(length)], 0xEE) << "nothing written past the length";
}

TEST(JbigCompress, RejectsUnknownFormatsMethodsAndShortData) {
  // The calls below vary an 8 x 8 image of format 3 with stride 8, which needs 64 bytes. Each
  // length query spoils one thing: the format, the method, the data size, the pixel pointer or the
  // width.
  const std::vector<uint8_t> pixels(64, 0);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataLength(pixels.data(), 64, 8, 8, 8, 10, 0), 0);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataLength(pixels.data(), 64, 8, 8, 8, 3, 3), 0);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataLength(pixels.data(), 63, 8, 8, 8, 3, 0), 0);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataLength(nullptr, 64, 8, 8, 8, 3, 0), 0);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataLength(pixels.data(), 64, 0, 8, 8, 3, 0), 0);
  uint8_t out[256];
  // The output side is spoiled next: a null buffer with a plausible size, then a real buffer with
  // size 0.
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataBytes(pixels.data(), 64, 8, 8, 8, 3, 0, nullptr, 256), 0);
  EXPECT_EQ(RB_Image_GetCompressToJBIGDataBytes(pixels.data(), 64, 8, 8, 8, 3, 0, out, 0), 0);
}

TEST(JbigDecode, EmptyCorruptAndTruncatedDataFailWithZeroSize) {
  const auto pixels = RandomDots(50, 40, 7, 4);
  const auto entity = Compress(pixels, 50, 40, 7, 1);
  ASSERT_FALSE(entity.empty());
  // Cuts at several depths: no data, only the last byte missing, the 20-byte header alone, half a
  // header, and bytes that never were an entity.
  std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(entity.begin(), entity.end() - 1),
      std::vector<uint8_t>(entity.begin(), entity.begin() + 20),
      std::vector<uint8_t>(entity.begin(), entity.begin() + 10),
      std::vector<uint8_t>(100, 0xFF),
  };
  std::vector<uint8_t> zeroWidth = entity;
  zeroWidth[4] = zeroWidth[5] = zeroWidth[6] = zeroWidth[7] = 0;
  bad.push_back(zeroWidth);
  std::vector<uint8_t> wrongOrder = entity;
  wrongOrder[3] ^= 0x0F;  // order and options
  bad.push_back(wrongOrder);
  for (const auto& data : bad) {
    // Starting from 7 proves that a failing call itself stores the zeros.
    int32_t w = 7, h = 7;
    EXPECT_EQ(RB_Image_DecodeImageSizeFromJBIGData(data.data(), static_cast<int32_t>(data.size()),
                                                   &w, &h),
              0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Sized for the intact 50 x 40 image. The filler differs from the colours 1 and 2 passed
    // below, so a first dot written before the failure would show.
    std::vector<uint32_t> out(50 * 40, 0xABABABAB);
    w = h = 7;
    EXPECT_EQ(RB_Image_DecodeRGBAImageFromJBIGData(data.data(), static_cast<int32_t>(data.size()),
                                                   1, 2, out.data(), &w, &h),
              0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(out[0], 0xABABABABu);
  }
}

TEST(JbigDecode, AnImageWiderThanTheLineBufferFails) {
  // Three lines of 10921 dots need more than the 4096-byte line buffer.
  for (const int32_t width : {10920, 10921}) {
    // Width 10920 gives 1365 bytes per line, and three lines take 4095 bytes, which still fits.
    // Width 10921 gives 1366 and 4098. Compression accepts both; the limit already shows in the
    // decoder's size query.
    const int32_t stride = (width + 7) / 8;
    const std::vector<uint8_t> pixels(static_cast<size_t>(stride) * 2, 0x5A);
    const auto entity = Compress(pixels, width, 2, stride, 1);
    ASSERT_FALSE(entity.empty());
    int32_t w = 0, h = 0;
    EXPECT_EQ(RB_Image_DecodeImageSizeFromJBIGData(entity.data(),
                                                   static_cast<int32_t>(entity.size()), &w, &h),
              width == 10920 ? 1 : 0)
        << width;
  }
}

}  // namespace
}  // namespace zorvane::test
