// The raster command forms byte by byte, and the printing exports through a memory-buffer
// port: the whole stream in one write, nothing at all on failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/ImageFixtures.h"
#include "printer/image/JbigCodec.h"
#include "printer/image/RasterCommands.h"
#include "support/Hex.h"
#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane::image {
namespace {

using test::MemoryBufferHandle;

using test::ToHex;

// Rows whose bytes tell row and column apart.
Bitmap Numbered(uint32_t rows, size_t rowBytes) {
  // The width is a whole number of bytes, so no row has pad bits that a command could clear.
  Bitmap bitmap{static_cast<uint32_t>(rowBytes * 8), rows, rowBytes, {}};
  // Row 0 starts 1, 14, 27 and row 1 starts 8, 21, 34. The cast wraps at 256, and since 7 is odd a
  // column repeats its value only after 256 rows, so a strip taken from a neighbouring row fails
  // the comparison.
  for (uint32_t y = 0; y < rows; ++y)
    for (size_t x = 0; x < rowBytes; ++x)
      bitmap.bits.push_back(static_cast<uint8_t>(y * 7 + x * 13 + 1));
  return bitmap;
}

// Low byte first: the bytes 02 01 give 258. The caller must make sure that at + 1 is inside the
// vector.
uint32_t LE16(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

// Walks the stream strip by strip: 4 fixed bytes, the bytes per row, the row count, then the dots.
// With 3 bytes per row the strips start at 0, 80 and 160, and the stream ends at 160 + 8 + 6 =
// 174.
TEST(PlainStrips, FiftyRowsGoAsTwentyFourTwentyFourAndTwo) {
  const Bitmap bitmap = Numbered(50, 3);
  const auto command = PlainRasterStrips(bitmap);
  ASSERT_TRUE(command);
  size_t at = 0;
  uint32_t row = 0;
  for (const uint32_t rows : {24u, 24u, 2u}) {
    ASSERT_LE(at + 8, command->size());
    EXPECT_EQ(ToHex(std::vector<uint8_t>(command->begin() + at, command->begin() + at + 4)),
              "1D 76 30 00");
    EXPECT_EQ(LE16(*command, at + 4), 3u);
    EXPECT_EQ(LE16(*command, at + 6), rows);
    const auto* expected = bitmap.bits.data() + row * 3;
    EXPECT_TRUE(std::equal(expected, expected + rows * 3, command->begin() + at + 8));
    at += 8 + rows * 3;
    row += rows;
  }
  // Ending exactly here rules out a further strip or trailing bytes.
  EXPECT_EQ(at, command->size());
}

TEST(RunLength, SeventyTwoZerosBecomeOnePair) {
  const std::vector<uint8_t> row(72, 0);
  Bitmap bitmap{576, 1, 72, row};
  const auto command = RunLengthRows(bitmap);
  ASSERT_TRUE(command);
  // The length 03 00 counts what follows it: N = 2 for the bytes of pairs, then the pair of value
  // 00 and count 0x48 = 72.
  EXPECT_EQ(ToHex(*command), "1F 28 50 03 00 02 00 48");
}

TEST(RunLength, ARowOfDifferentBytesGoesRaw) {
  std::vector<uint8_t> row;
  for (int i = 0; i < 72; ++i)
    row.push_back(static_cast<uint8_t>(i));
  Bitmap bitmap{576, 1, 72, row};
  const auto command = RunLengthRows(bitmap);
  ASSERT_TRUE(command);
  ASSERT_EQ(command->size(), 6u + 72u);
  // The length 0x49 = 73 is the marker byte 00 for raw form plus the 72 row bytes.
  EXPECT_EQ(ToHex(std::vector<uint8_t>(command->begin(), command->begin() + 6)),
            "1F 28 50 49 00 00");
  EXPECT_TRUE(std::equal(row.begin(), row.end(), command->begin() + 6));
}

// The payload starts with N, the number of pair bytes, or with 0 for raw form. Pairs need N below
// the row length r, N within one byte and each run within one byte; otherwise the row goes raw.
TEST(RunLength, PayloadChoosesPairsOnlyWhenShorterAndCountable) {
  struct Case {
    std::vector<uint8_t> row;
    std::string payload;
  };
  // Runs of 3, 5 and 2 give N = 6, which is below r = 10, so pairs win.
  std::vector<uint8_t> mixed = {0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  // Such a run is not split into 255 + 45; the whole row goes raw.
  std::vector<uint8_t> longRun(300, 0);          // a run above 255 cannot be counted in a byte
  std::vector<uint8_t> halfRuns = {1, 1, 2, 2};  // N = 4 is not below r = 4
  const Case cases[] = {
      {mixed, "06 AA 03 00 05 FF 02"},
      {longRun, "00 " + ToHex(longRun)},
      {halfRuns, "00 01 01 02 02"},
      {{7}, "00 07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToHex(RunLengthPayload(c.row.data(), c.row.size())), c.payload);
  // 128 runs would need N = 256, which does not fit the byte: raw form.
  std::vector<uint8_t> manyRuns;
  // Each value appears three times, so the row has 384 bytes and 256 pair bytes would be shorter.
  // Only the limit of N forces raw form here.
  for (int i = 0; i < 128; ++i)
    manyRuns.insert(manyRuns.end(),
                    {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  EXPECT_EQ(RunLengthPayload(manyRuns.data(), manyRuns.size())[0], 0x00);
}

TEST(RunLength, EveryRowIsOneCommand) {
  // Every row gets its own header, and the length 3 is the marker plus 2 raw bytes. Equal
  // neighbouring rows or runs are never joined across commands.
  Bitmap bitmap{16, 3, 2, {0, 0, 1, 2, 0xFF, 0xFF}};
  const auto command = RunLengthRows(bitmap);
  ASSERT_TRUE(command);
  EXPECT_EQ(ToHex(*command),
            "1F 28 50 03 00 00 00 00 "  // one run: N = 2 is not below r = 2
            "1F 28 50 03 00 00 01 02 "
            "1F 28 50 03 00 00 FF FF");
}

TEST(JbigStrips, SixHundredRowsGoAsTwoFiftyFiveTwiceAndNinety) {
  const Bitmap bitmap = Numbered(600, 9);
  const auto command = JbigRasterStrips(bitmap);
  ASSERT_TRUE(command);
  size_t at = 0;
  uint32_t row = 0;
  // The row count has a single byte in this header, so a strip holds at most 255 rows: 600 = 255 +
  // 255 + 90.
  for (const uint32_t rows : {255u, 255u, 90u}) {
    ASSERT_LE(at + 8, command->size());
    EXPECT_EQ(ToHex(std::vector<uint8_t>(command->begin() + at, command->begin() + at + 3)),
              "1F 28 4A");
    // The length field also counts the two width bytes and the row count byte, so the entity is 3
    // bytes shorter than the field says.
    const size_t entityLength = LE16(*command, at + 3) - 3;
    EXPECT_EQ(LE16(*command, at + 5), 72u);
    EXPECT_EQ((*command)[at + 7], rows);
    // Each strip decodes on its own, as a complete entity with its own height.
    const auto decoded = DecodeJbig(command->data() + at + 8, entityLength, true);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 72u);
    EXPECT_EQ(decoded->height, rows);
    EXPECT_TRUE(
        std::equal(decoded->bits.begin(), decoded->bits.end(), bitmap.bits.begin() + row * 9));
    at += 8 + entityLength;
    row += rows;
  }
  EXPECT_EQ(at, command->size());
}

TEST(GraphicsBuffer, PadsRowsToEightAndPrintsAfterStoring) {
  const std::vector<uint8_t> bits = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  // Two bytes per row and 3 rows. Padding to 8 rows adds 5 x 2 = 10 zero bytes, and p counts the
  // 10 parameter bytes as well as the 16 dot bytes. The second command, with length 2, does the
  // printing.
  const auto command = GraphicsBufferCommand(bits.data(), 2, 3);
  ASSERT_TRUE(command);
  // x = 16, y = 8, p = 2 x 8 + 10 = 26.
  EXPECT_EQ(ToHex(*command),
            "1D 38 4C 1A 00 00 00 30 70 30 01 01 31 10 00 08 00 "
            "11 22 33 44 55 66 00 00 00 00 00 00 00 00 00 00 "
            "1D 38 4C 02 00 00 00 30 02");
}

TEST(GraphicsBuffer, RefusesSizesItsFieldsCannotCarry) {
  // Large enough for the one call that succeeds, 8191 x 2 = 16382 bytes. The 65530-row call claims
  // more than the buffer holds, so the refusal has to come before the dots are read.
  const std::vector<uint8_t> bits(8192 * 2, 0);
  EXPECT_FALSE(GraphicsBufferCommand(bits.data(), 8192, 1).has_value());   // x = 65536
  EXPECT_FALSE(GraphicsBufferCommand(bits.data(), 1, 65530).has_value());  // y rounds to 65536
  // x = 8191 x 8 = 65528 is the largest multiple of 8 that fits 16 bits.
  EXPECT_TRUE(GraphicsBufferCommand(bits.data(), 8191, 2).has_value());
  EXPECT_FALSE(GraphicsBufferCommand(nullptr, 1, 1).has_value());
}
TEST(PrintRasterImageFromPixels, SendsTheWholeStreamInOneWrite) {
  MemoryBufferHandle port;
  ASSERT_NE(port.get(), nullptr);
  // 10 x 2 dots, 1-bit, stride 2: surplus bits cleared, plain strips.
  const uint8_t pixels[] = {0xFF, 0xFF, 0x80, 0x7F};
  // Ten dots leave two valid bits in the second byte, so FF becomes C0 and 7F becomes 40.
  ASSERT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), pixels, 4, 10, 2, 2, 1, 0, 0), 1);
  EXPECT_EQ(ToHex(port.Bytes()), "1D 76 30 00 02 00 02 00 FF C0 80 40");
}

TEST(PrintRasterImageFromPixels, EveryFormOfAnImageFromColourPixels) {
  // 16 x 1 RGB, left half black, right half white, mean threshold: FF 00.
  std::vector<uint8_t> rgb;
  // Three equal bytes per pixel make pure black or white. The mean is 127.5, which separates the
  // halves clearly.
  for (int x = 0; x < 16; ++x)
    rgb.insert(rgb.end(), 3, x < 8 ? 0 : 255);
  const struct {
    int32_t compression;
    std::string hex;
  } cases[] = {
      {0, "1D 76 30 00 02 00 01 00 FF 00"},
      {1, "1F 28 50 03 00 00 FF 00"},
  };
  for (const auto& c : cases) {
    // A fresh port per case keeps each stream apart from the one before.
    MemoryBufferHandle port;
    ASSERT_EQ(
        RB_Pos_PrintRasterImageFromPixels(port.get(), rgb.data(), static_cast<int32_t>(rgb.size()),
                                          16, 1, 48, 4, 1, c.compression),
        1);
    EXPECT_EQ(ToHex(port.Bytes()), c.hex);
  }
  // JBIG output is checked by decoding it instead of by fixed bytes. One row makes a single strip,
  // so everything after the 8-byte header is the entity.
  MemoryBufferHandle port;
  ASSERT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), rgb.data(),
                                              static_cast<int32_t>(rgb.size()), 16, 1, 48, 4, 1, 2),
            1);
  const auto bytes = port.Bytes();
  ASSERT_GT(bytes.size(), 8u);
  // Eight characters of the hex text are the first three bytes.
  EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)).substr(0, 8), "1F 28 4A");
  const auto decoded = DecodeJbig(bytes.data() + 8, bytes.size() - 8, true);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bits, (std::vector<uint8_t>{0xFF, 0x00}));
}

TEST(PrintRasterImageFromPixels, FailuresWriteNothing) {
  const std::vector<uint8_t> pixels(64, 0);
  const int32_t size = 64;
  struct Case {
    const char* why;
    int32_t format, binarization, compression, stride;
  };
  // Each case spoils one argument of an 8 x 8 image with 64 bytes. In the last one, format 4 takes
  // 3 bytes per pixel, so a row needs 24 bytes and a stride of 8 cannot hold it.
  const Case cases[] = {
      {"unknown compression", 3, 0, 3, 8},
      {"negative compression", 3, 0, -1, 8},
      {"unknown binarization", 3, 3, 0, 8},
      {"unknown format", 10, 0, 0, 8},
      {"format 0", 0, 0, 0, 8},
      {"stride too short", 4, 0, 0, 8},
  };
  for (const Case& c : cases) {
    MemoryBufferHandle port;
    EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), pixels.data(), size, 8, 8, c.stride,
                                                c.format, c.binarization, c.compression),
              0)
        << c.why;
    EXPECT_TRUE(port.Bytes().empty()) << c.why;
  }
  EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(nullptr, pixels.data(), size, 8, 8, 8, 3, 0, 0), 0);
  // Both remaining failures, null pixels and 63 of 64 bytes, share this port, so one check at the
  // end covers them.
  MemoryBufferHandle port;
  EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), nullptr, size, 8, 8, 8, 3, 0, 0), 0);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), pixels.data(), 63, 8, 8, 8, 3, 0, 0), 0);
  EXPECT_TRUE(port.Bytes().empty());
}

TEST(PrintRasterImageFromPixels, APortThatTakesLessFails) {
  MemoryBufferHandle port(11);  // the command is 12 bytes
  const uint8_t pixels[] = {0xFF, 0xFF, 0x80, 0x7F};
  EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), pixels, 4, 10, 2, 2, 1, 0, 0), 0);
  // The port has room for 11 of the 12 bytes, yet none arrive: a command that does not fit leaves
  // no partial data.
  EXPECT_TRUE(port.Bytes().empty());
}

TEST(PrintRasterImageFromPixels, AClosedHandleFails) {
  RB_HANDLE handle = RB_Port_OpenMemoryBuffer(1024);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(RB_Port_Close(handle), 1);
  const uint8_t pixels[] = {0xFF};
  // The handle value outlives the close, and the export must answer 0 for it.
  EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(handle, pixels, 1, 8, 1, 1, 1, 0, 0), 0);
}

}  // namespace
}  // namespace zorvane::image
