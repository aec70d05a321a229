// Page and label images from encoded data and from files: the image goes through the shared
// pipeline (decoded, fitted to the target size, binarised) and lands where its size says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/PageTestSupport.h"
#include "printer/image/ImagePipeline.h"
#include "printer/image/RasterCommands.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// Builds small BMP images in memory and checks what the page and label exports send for them, once
// from a data buffer and once from a file holding the same bytes. The page test computes its
// expected raster with the image pipeline itself, so it pins position and framing, while the label
// test spells out its bytes in full. Both reuse one memory handle and clear it between calls, so
// each comparison sees only the bytes of the latest draw.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP, `width` x `height`, black on the left half and white on the right.
std::vector<uint8_t> HalfBlackBmp(uint32_t width, uint32_t height) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become (15 + 3) / 4 *
  // 4 = 16, while 16 pixels take 48 and need no padding.
  const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
  const uint32_t imageBytes = rowBytes * height;
  std::vector<uint8_t> bmp{'B', 'M'};
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header, so the
  // file size and the pixel offset both count from there.
  PutLE(bmp, 54 + imageBytes, 4);
  PutLE(bmp, 0, 4);
  PutLE(bmp, 54, 4);
  PutLE(bmp, 40, 4);
  PutLE(bmp, width, 4);
  PutLE(bmp, height, 4);
  PutLE(bmp, 1, 2);
  PutLE(bmp, 24, 2);
  PutLE(bmp, 0, 4);
  PutLE(bmp, imageBytes, 4);
  PutLE(bmp, 2835, 4);
  PutLE(bmp, 2835, 4);
  PutLE(bmp, 0, 4);
  PutLE(bmp, 0, 4);
  // A positive height means the rows are stored bottom-up. All rows are equal here, so the order
  // does not show.
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t level = x < width / 2 ? 0 : 255;
      bmp.insert(bmp.end(), {level, level, level});
    }
    bmp.resize(bmp.size() + (rowBytes - width * 3), 0);
  }
  return bmp;
}

std::string Le16Hex(uint32_t value) {
  return ToHex(std::vector<uint8_t>{static_cast<uint8_t>(value & 0xFF),
                                    static_cast<uint8_t>((value >> 8) & 0xFF)});
}

TEST(PageEncodedImage, ScaledImageIsPlacedByItsTargetHeight) {
  const auto bmp = HalfBlackBmp(16, 8);
  // Target width 32: the height follows in proportion (16), so y = -1 becomes 15.
  const auto bitmap = image::EncodedImageToBitmap(bmp.data(), bmp.size(), 32, 0,
                                                  image::Binarization::kMeanThreshold);
  ASSERT_TRUE(bitmap.has_value());
  ASSERT_EQ(bitmap->height, 16u);
  const auto buffer = image::GraphicsBufferCommand(bitmap->bits.data(), bitmap->rowBytes, 16);
  ASSERT_TRUE(buffer.has_value());

  MemoryBufferHandle memory;
  ASSERT_EQ(RB_Page_SetPageArea(memory.get(), 0, 0, 384, 800), 1);
  // Drops the bytes of the area command but not the area itself, which the handle still needs to
  // centre the image: x = -2 gives (384 - 32) / 2 = 176.
  memory.Clear();
  EXPECT_EQ(RB_Page_DrawRasterImageFromData(memory.get(), -2, -1, 32, 0, bmp.data(),
                                            static_cast<int32_t>(bmp.size()), 1),
            1);
  EXPECT_EQ(memory.Hex(), "1B 24 " + Le16Hex((384 - 32) / 2) + " 1D 24 0F 00 " + ToHex(*buffer));

  TempDir dir;
  WriteWholeFile(dir.File("image.bmp"), std::string(bmp.begin(), bmp.end()));
  memory.Clear();
  EXPECT_EQ(RB_Page_DrawRasterImageFromFile(memory.get(), -2, -1, 32, 0,
                                            dir.File("image.bmp").c_str(), 1),
            1);
  EXPECT_EQ(memory.Hex(), "1B 24 " + Le16Hex((384 - 32) / 2) + " 1D 24 0F 00 " + ToHex(*buffer));
}

TEST(PageEncodedImage, NonPositiveTargetSendsNothing) {
  const auto bmp = HalfBlackBmp(16, 8);
  MemoryBufferHandle memory;
  // Width 1 with a free height scales the 8 rows to 8 * 1 / 16, which is less than one whole row,
  // so the call must fail before it writes a position.
  EXPECT_EQ(RB_Page_DrawRasterImageFromData(memory.get(), 0, 0, 1, 0, bmp.data(),
                                            static_cast<int32_t>(bmp.size()), 1),
            0);
  EXPECT_EQ(memory.Hex(), "");
}

TEST(LabelEncodedImage, FromDataAndFromFileSendTheSameBitmap) {
  const auto bmp = HalfBlackBmp(16, 4);
  MemoryBufferHandle memory;
  ASSERT_EQ(RB_Label_DrawImageFromData(memory.get(), 2, 3, 0, 0, bmp.data(),
                                       static_cast<int32_t>(bmp.size()), 1, 0),
            1);
  // 16 x 4 at its own size: the left byte black, the right one white.
  EXPECT_EQ(memory.Hex(), "1A 21 01 02 00 03 00 10 00 04 00 00 00 FF 00 FF 00 FF 00 FF 00");
  TempDir dir;
  WriteWholeFile(dir.File("label.bmp"), std::string(bmp.begin(), bmp.end()));
  // Keep the bytes before clearing, since they are the reference for the file variant.
  const std::string fromData = memory.Hex();
  memory.Clear();
  ASSERT_EQ(
      RB_Label_DrawImageFromFile(memory.get(), 2, 3, 0, 0, dir.File("label.bmp").c_str(), 1, 0), 1);
  EXPECT_EQ(memory.Hex(), fromData);
}

}  // namespace
}  // namespace zorvane::test
