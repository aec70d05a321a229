// Encoded images: the built-in BMP reader for every depth and row order, its bounds checks
// against truncated files and lying headers, PNG and JPEG through stb_image, files on disk,
// and the data and file exports end to end.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/ImageFixtures.h"
#include "printer/image/BmpReader.h"
#include "printer/image/ImageDecoder.h"
#include "printer/image/ImagePipeline.h"
#include "support/MemoryBufferHandle.h"
#include "support/TempDir.h"
#include "zorvane/zorvane.h"

namespace zorvane::image {
namespace {

using test::MemoryBufferHandle;

using test::MakeBmp;
using test::Rgb;

struct BmpFixture {
  std::vector<uint8_t> file;
  std::vector<Rgb> expected;  // top to bottom
};

// A `width` x `height` bitmap of `bits` per pixel with colours that differ per pixel.
BmpFixture MakeFixture(int32_t width, int32_t height, uint16_t bits, bool topDown) {
  std::mt19937 random(bits * 1000 + width * 10 + height + topDown);
  BmpFixture fixture;
  std::vector<uint8_t> indexes;
  std::vector<Rgb> palette, colours;
  if (bits != 24) {
    for (uint32_t i = 0; i < (1u << bits); ++i)
      palette.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i),
                         static_cast<uint8_t>(i * 11 + 3)});
  }
  for (int32_t i = 0; i < width * height; ++i) {
    if (bits == 24) {
      colours.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                         static_cast<uint8_t>(random())});
      fixture.expected.push_back(colours.back());
    } else {
      indexes.push_back(static_cast<uint8_t>(random() % (1u << bits)));
      fixture.expected.push_back(palette[indexes.back()]);
    }
  }
  fixture.file = MakeBmp(width, height, bits, topDown, indexes, palette, colours);
  return fixture;
}

std::vector<Rgb> Pixels(const RgbImage& image) {
  std::vector<Rgb> out;
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3)
    out.push_back({image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
  return out;
}

TEST(BmpReader, ReadsEveryDepthInBothRowOrders) {
  for (const uint16_t bits : {1, 4, 8, 24}) {
    for (const bool topDown : {false, true}) {
      // 13 wide: rows need padding to 32 bits at every depth.
      const BmpFixture fixture = MakeFixture(13, 5, bits, topDown);
      SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown);
      const auto info = ProbeBmp(fixture.file.data(), fixture.file.size());
      ASSERT_TRUE(info);
      EXPECT_EQ(info->bitsPerPixel, bits);
      EXPECT_EQ(info->width, 13u);
      EXPECT_EQ(info->height, 5u);
      const auto image = DecodeImage(fixture.file.data(), fixture.file.size());
      ASSERT_TRUE(image);
      EXPECT_EQ(image->width, 13u);
      EXPECT_EQ(image->height, 5u);
      EXPECT_TRUE(Pixels(*image) == fixture.expected);
    }
  }
}

TEST(BmpReader, EveryTruncationFails) {
  for (const uint16_t bits : {1, 4, 8, 24}) {
    const BmpFixture fixture = MakeFixture(9, 3, bits, bits % 2 == 0);
    for (size_t length = 0; length < fixture.file.size(); ++length) {
      ASSERT_FALSE(DecodeImage(fixture.file.data(), length).has_value()) << bits << " " << length;
      ASSERT_FALSE(ProbeImageSize(fixture.file.data(), length).has_value()) << length;
    }
  }
}

void PutLE32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(BmpReader, HeadersThatLieFailWithoutReadingBeyondTheData) {
  const BmpFixture fixture = MakeFixture(8, 4, 8, false);
  struct Lie {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Lie lies[] = {
      {"pixel offset beyond the end", 10, 0xFFFFFF00u},
      {"pixel offset near the end", 10, static_cast<uint32_t>(fixture.file.size() - 4)},
      {"info header pushes the palette out", 14, 0x7FFFFFF0u},
      {"width far beyond the rows", 18, 0x7FFFFFFFu},
      {"height far beyond the rows", 22, 0x00FFFFFFu},
      {"most negative height", 22, 0x80000000u},
      {"width 0", 18, 0},
      {"negative width", 18, 0xFFFFFFFEu},
      {"height 0", 22, 0},
  };
  for (const Lie& lie : lies) {
    std::vector<uint8_t> file = fixture.file;
    PutLE32(file, lie.at, lie.value);
    EXPECT_FALSE(DecodeImage(file.data(), file.size()).has_value()) << lie.what;
    EXPECT_FALSE(ProbeImageSize(file.data(), file.size()).has_value()) << lie.what;
  }
}

TEST(BmpReader, BitmapsItDoesNotReadGoToStbOnlyWhenComplete) {
  // A 32-bit bitmap is stb_image's to read; cut short, it must not come back with black rows.
  std::vector<uint8_t> file = MakeFixture(4, 4, 24, false).file;
  const uint32_t rowBytes = 16;
  file.resize(54 + rowBytes * 4);
  file[28] = 32;  // bit count
  PutLE32(file, 2, static_cast<uint32_t>(file.size()));
  ASSERT_TRUE(DecodeImage(file.data(), file.size()).has_value());
  for (const size_t cut : {file.size() - 1, file.size() - rowBytes, size_t{60}})
    EXPECT_FALSE(DecodeImage(file.data(), cut).has_value()) << cut;
}

TEST(StbDecoding, PngKeepsItsColoursAndDropsAlpha) {
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 10, 0, 0, 255, 0, 1, 2, 3, 128};
  const auto png = test::MakePng(2, 2, 4, rgba);
  const auto info = ProbeImageSize(png.data(), png.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->bitsPerPixel, 32u);
  EXPECT_EQ(info->width, 2u);
  const auto image = DecodeImage(png.data(), png.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}));
}

TEST(StbDecoding, AnEmptyPngDataChunkIsHarmless) {
  // Found by the fuzzer: stb_image reads a chunk of length 0 with a null buffer.
  const std::vector<uint8_t> rgb(6 * 4 * 3, 200);
  std::vector<uint8_t> png = test::MakePng(6, 4, 3, rgb);
  const uint8_t emptyIdat[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  png.insert(png.begin() + 8 + 25, emptyIdat, emptyIdat + 12);  // after the IHDR chunk
  const auto image = DecodeImage(png.data(), png.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, rgb);
}

TEST(StbDecoding, JpegDecodesCloseToItsSource) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 16), 128, static_cast<uint8_t>(y * 16)});
  const auto jpeg = test::MakeJpeg(16, 16, rgb, 95);
  const auto info = ProbeImageSize(jpeg.data(), jpeg.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->bitsPerPixel, 24u);
  const auto image = DecodeImage(jpeg.data(), jpeg.size());
  ASSERT_TRUE(image);
  ASSERT_EQ(image->pixels.size(), rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i)
    ASSERT_NEAR(image->pixels[i], rgb[i], 24) << i;
}

TEST(StbDecoding, TruncatedPngAndJpegFail) {
  std::vector<uint8_t> rgb(32 * 32 * 3);
  std::mt19937 random(7);
  for (auto& byte : rgb)
    byte = static_cast<uint8_t>(random());
  const auto png = test::MakePng(32, 32, 3, rgb);
  const auto jpeg = test::MakeJpeg(32, 32, rgb, 90);
  for (const auto* encoded : {&png, &jpeg}) {
    for (const size_t cut : {encoded->size() - 1, encoded->size() / 2, size_t{20}, size_t{2}}) {
      EXPECT_FALSE(DecodeImage(encoded->data(), cut).has_value()) << cut;
      EXPECT_FALSE(EncodedImageToBitmap(encoded->data(), cut, 0, 0, Binarization::kOrderedDither)
                       .has_value());
    }
  }
  const std::vector<uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_FALSE(DecodeImage(noise.data(), noise.size()).has_value());
}

// A 400 x 300 bitmap: black in its left quarter, white elsewhere.
std::vector<uint8_t> QuarterBlack() {
  std::vector<Rgb> colours;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      colours.push_back(x < 100 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
  return MakeBmp(400, 300, 24, false, {}, {}, colours);
}

// Rows and row length of a stream of plain strips; false when it is not one.
bool ParsePlainStrips(const std::vector<uint8_t>& bytes, uint32_t& rowBytes, uint32_t& rows) {
  rows = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8 || bytes[at] != 0x1D || bytes[at + 1] != 0x76) return false;
    rowBytes = bytes[at + 4] | (bytes[at + 5] << 8);
    const uint32_t k = bytes[at + 6] | (bytes[at + 7] << 8);
    if (k > 24) return false;
    rows += k;
    at += 8 + size_t{rowBytes} * k;
  }
  return at == bytes.size();
}

TEST(PrintRasterImageFromData, PrintsAtTheTargetSize) {
  const auto bmp = QuarterBlack();
  const struct {
    int32_t w, h;
    uint32_t rowBytes, rows;
  } cases[] = {{384, 0, 48, 288}, {0, 150, 25, 150}, {0, 0, 50, 300}};
  for (const auto& c : cases) {
    MemoryBufferHandle port(1 << 22);
    ASSERT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), c.w, c.h, bmp.data(),
                                              static_cast<int32_t>(bmp.size()), 0, 0),
              1);
    uint32_t rowBytes = 0, rows = 0;
    const auto bytes = port.Bytes();
    ASSERT_TRUE(ParsePlainStrips(bytes, rowBytes, rows));
    EXPECT_EQ(rowBytes, c.rowBytes);
    EXPECT_EQ(rows, c.rows);
    // The middle row: black quarter printed, the rest white.
    const size_t strip = (rows / 2) / 24, inStrip = (rows / 2) % 24;
    const uint8_t* row = bytes.data() + strip * (8 + 24 * rowBytes) + 8 + inStrip * rowBytes;
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[rowBytes - 1], 0x00);
  }
}

TEST(PrintRasterImageFromData, FailuresWriteNothing) {
  const auto bmp = QuarterBlack();
  const auto size = static_cast<int32_t>(bmp.size());
  MemoryBufferHandle port(1 << 22);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 0, 0, bmp.data(), size, 0, 3), 0);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 0, 0, bmp.data(), size, 5, 0), 0);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 0, 0, bmp.data(), size - 1, 0, 0), 0);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 0, 0, nullptr, size, 0, 0), 0);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 0, 0, bmp.data(), 0, 0, 0), 0);
  // Scaled up beyond what the pipeline allocates.
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 65535, 65535, bmp.data(), size, 0, 0), 0);
  EXPECT_TRUE(port.Bytes().empty());
}

TEST(PrintRasterImageFromFile, ReadsTheFileOrFails) {
  test::TempDir dir;
  const auto bmp = QuarterBlack();
  const std::string path = dir.File("quarter.bmp");
  test::WriteWholeFile(path, std::string(bmp.begin(), bmp.end()));
  test::WriteWholeFile(dir.File("empty.bmp"), "");
  test::WriteWholeFile(dir.File("short.bmp"), std::string(bmp.begin(), bmp.end() - 1));
  {
    MemoryBufferHandle port(1 << 22);
    ASSERT_EQ(RB_Pos_PrintRasterImageFromFile(port.get(), 200, 0, path.c_str(), 2, 0), 1);
    uint32_t rowBytes = 0, rows = 0;
    ASSERT_TRUE(ParsePlainStrips(port.Bytes(), rowBytes, rows));
    EXPECT_EQ(rowBytes, 25u);
    EXPECT_EQ(rows, 150u);
  }
  for (const std::string& bad :
       {dir.File("missing.bmp"), dir.File("empty.bmp"), dir.File("short.bmp"), dir.Path()}) {
    MemoryBufferHandle port(1 << 22);
    EXPECT_EQ(RB_Pos_PrintRasterImageFromFile(port.get(), 0, 0, bad.c_str(), 0, 0), 0) << bad;
    EXPECT_TRUE(port.Bytes().empty());
  }
  MemoryBufferHandle port(1 << 22);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromFile(port.get(), 0, 0, nullptr, 0, 0), 0);
  const auto probe = ProbeImageFile(path.c_str());
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->bitsPerPixel, 24u);
  EXPECT_EQ(probe->width, 400u);
  EXPECT_EQ(probe->height, 300u);
}

#ifndef _WIN32
// A FIFO made the read wait for a writer for ever, a device (here a scratch node with the
// numbers of /dev/zero, which needs root) would be read without end, and a sparse file of
// 4 GiB was read before it was refused: each is refused at once, with a text.
TEST(PrintRasterImageFromFile, FilesThatAreNotImagesAreRefusedBeforeAnyRead) {
  test::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << "mkfifo " << fifo << ": " << std::strerror(errno);
  const std::string device = dir.File("zero");
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 5)), 0)
      << "mknod " << device << ": " << std::strerror(errno)
      << " (the scratch device node needs the tests to run as root)";
  const std::string huge = dir.File("huge.png");
  ASSERT_TRUE(test::MakeSparseFile(huge, uint64_t{4} << 30)) << "cannot make " << huge;
  const struct {
    std::string path;
    const char* said;
  } cases[] = {
      {fifo, "is not a regular file"},
      {device, "is not a regular file"},
      {dir.Path(), "is not a regular file"},
      {huge, "is 4294967296 bytes, more than the 2147483647 an image may have"},
  };
  for (const auto& c : cases) {
    MemoryBufferHandle port;
    EXPECT_EQ(RB_Pos_PrintRasterImageFromFile(port.get(), 384, 0, c.path.c_str(), 0, 0), 0);
    EXPECT_NE(std::string(RB_Library_GetLastErrorText()).find(c.path + " " + c.said),
              std::string::npos)
        << RB_Library_GetLastErrorText();
    EXPECT_TRUE(port.Bytes().empty());
  }
}
#endif

// ---- hostile headers: images that claim far more than their data holds ---------------------

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

void PutBig32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A PNG chunk: length, type, data and a CRC-32 over type and data.
void PutPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> covered(type, type + 4);
  covered.insert(covered.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFF;
  for (const uint8_t byte : covered) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  png.insert(png.end(), covered.begin(), covered.end());
  PutBig32(png, ~crc);
}

// 18 bytes: an uncompressed 24-bit TGA header of 10000 x 10000 pixels and no pixels.
std::vector<uint8_t> HeaderOnlyTga(uint16_t width, uint16_t height) {
  return {0,
          0,
          2,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          static_cast<uint8_t>(width),
          static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height),
          static_cast<uint8_t>(height >> 8),
          24,
          0x20};
}

// 40 bytes: a PSD header of 3 channels, 10000 x 10000, with empty sections and no pixels.
std::vector<uint8_t> HeaderOnlyPsd() {
  std::vector<uint8_t> psd = Bytes("8BPS");
  psd.insert(psd.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 3});
  PutBig32(psd, 10000);
  PutBig32(psd, 10000);
  psd.insert(psd.end(), {0, 8, 0, 3});
  for (int section = 0; section < 3; ++section)
    PutBig32(psd, 0);
  psd.insert(psd.end(), {0, 0});  // raw data follows: none does
  return psd;
}

// SOI, a baseline frame header of 11585 x 11585 grey pixels, EOI: 21 bytes, no scan.
std::vector<uint8_t> FrameOnlyJpeg() {
  return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x2D, 0x41,
          0x2D, 0x41, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
}

// A 16-bit RGBA PNG of `width` x `height` pixels whose one data chunk holds `streamBytes` bytes
// of a zlib stream (stored blocks of zeros), then IEND.
std::vector<uint8_t> RgbaPng16(uint32_t width, uint32_t height, size_t streamBytes) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {16, 6, 0, 0, 0});
  PutPngChunk(png, "IHDR", header);
  std::vector<uint8_t> stream = {0x78, 0x01};
  while (stream.size() + 5 < streamBytes) {
    const auto length =
        static_cast<uint16_t>(std::min<size_t>(streamBytes - stream.size() - 5, 65535));
    stream.insert(stream.end(),
                  {0x00, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                   static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
    stream.insert(stream.end(), length, 0);
  }
  PutPngChunk(png, "IDAT", stream);
  PutPngChunk(png, "IEND", {});
  return png;
}

// An RGBA PNG as RgbaPng16 makes it, with `depth` bits a sample.
std::vector<uint8_t> RgbaPngOfDepth(uint32_t width, uint32_t height, uint8_t depth,
                                    size_t streamBytes) {
  std::vector<uint8_t> png = RgbaPng16(width, height, streamBytes);
  // The IHDR data starts at 16: width, height, then the bit depth; its CRC follows the 13 bytes.
  png[24] = depth;
  std::vector<uint8_t> header(png.begin() + 16, png.begin() + 29);
  std::vector<uint8_t> chunk;
  PutPngChunk(chunk, "IHDR", header);
  std::copy(chunk.begin(), chunk.end(), png.begin() + 8);
  return png;
}

// A JPEG whose Huffman table lists more codes (320) than a table holds (256), before any frame:
// stb_image wrote past its tables here.
std::vector<uint8_t> OverfullHuffmanJpeg() {
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4};
  const uint16_t length = 2 + 1 + 16 + 320;
  jpeg.insert(jpeg.end(), {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x00});
  jpeg.insert(jpeg.end(), 16, 20);
  for (int i = 0; i < 320; ++i)
    jpeg.push_back(static_cast<uint8_t>(i));
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

// A PNG whose data chunk says it is a megabyte long and holds 60 bytes: stb_image grew its
// buffer to the declared length (up to 4 GiB) before it read a byte of it.
std::vector<uint8_t> OverlongChunkPng() {
  std::vector<uint8_t> png = RgbaPngOfDepth(6, 260, 8, 60);
  png[34] = 0x10;  // the IDAT length: 0x0010003C, about a megabyte
  return png;
}

// A 2 x 2 GIF of two colours.
std::vector<uint8_t> SmallGif() {
  return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
          255, ',', 0,   0,   0,   0,   2, 0, 2, 0, 0,    2, 2, 0x84, 0x51, 0, ';'};
}

std::vector<uint8_t> WithoutTheLast(size_t count, std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

struct HostileCase {
  const char* what;
  std::vector<uint8_t> file;
  size_t size;                // as made, to show the fixture is the one meant
  const char* refusal;        // what the failure text says
  bool headerRefused = true;  // false: the header is sound, the data is refused in decoding
};

// Each is refused with a failure text that says why; nothing is written to the port and the
// size probe refuses it too. Before these checks some were read past their buffer (the 16-bit
// PGM, the Huffman table), wrapped a size (the PNM header), took gigabytes (the PNG chunk) or
// were "decoded" into blank pictures of 10^8 pixels (the header-only ones).
TEST(HostileImages, AreRefusedWithAText) {
  const std::string pgm16 = "P5 3 3 2005\n" + std::string(16, '\x7F');
  const HostileCase cases[] = {
      {"16-bit PGM short of data", Bytes(pgm16), 28, "not an image the library decodes"},
      {"PNM header whose sizes overflow", Bytes("P5\n99999999999 99999999999\n255\n\x01\x02"), 33,
       "not an image the library decodes"},
      {"TGA header", HeaderOnlyTga(10000, 10000), 18, "not an image the library decodes"},
      {"PPM header", Bytes("P6\n10000 10000\n255\n"), 19, "not an image the library decodes"},
      {"PSD header", HeaderOnlyPsd(), 40, "not an image the library decodes"},
      {"HDR header", Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 10000 +X 10000\n"), 53,
       "not an image the library decodes"},
      {"JPEG frame without a scan", FrameOnlyJpeg(), 17, "image data ends before its image"},
      {"JPEG with an overfull Huffman table", OverfullHuffmanJpeg(), 345, "bad DHT header"},
      {"PNG claiming 11585 x 11585", RgbaPngOfDepth(11585, 11585, 8, 178), 235,
       "image data ends before its image"},
      {"PNG of 16-bit samples", RgbaPng16(3, 2, 60), 117, "16-bit PNG samples are not decoded"},
      {"PNG of 0 x 0 pixels", RgbaPngOfDepth(0, 0, 8, 20), 77, "0-pixel image"},
      {"PNG with a chunk longer than the data", OverlongChunkPng(), 117, "outofdata", false},
      {"PNG without its end", WithoutTheLast(12, RgbaPngOfDepth(3, 2, 8, 60)), 105,
       "no end marker"},
      {"GIF without its end", WithoutTheLast(1, SmallGif()), 34, "no end marker"},
  };
  test::TempDir dir;
  for (const HostileCase& c : cases) {
    ASSERT_EQ(c.file.size(), c.size) << c.what;
    const std::string path = dir.File("hostile.image");
    test::WriteWholeFile(path, std::string(c.file.begin(), c.file.end()));
    MemoryBufferHandle port;
    EXPECT_EQ(RB_Pos_PrintRasterImageFromFile(port.get(), 384, 0, path.c_str(), 0, 0), 0) << c.what;
    const std::string failure = RB_Library_GetLastErrorText();
    EXPECT_NE(failure.find(c.refusal), std::string::npos) << c.what << ": " << failure;
    EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 384, 0, c.file.data(),
                                              static_cast<int32_t>(c.file.size()), 0, 0),
              0)
        << c.what;
    EXPECT_NE(std::string(RB_Library_GetLastErrorText()).find(c.refusal), std::string::npos)
        << c.what;
    EXPECT_TRUE(port.Bytes().empty()) << c.what;
    if (c.headerRefused) {
      EXPECT_FALSE(ProbeImageSize(c.file.data(), c.file.size()).has_value()) << c.what;
    }
    EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size()).has_value()) << c.what;
  }
}

// The formats decoded: small complete pictures decode, and one byte short they do not.
TEST(HostileImages, CompleteSmallImagesStillDecodeAndOneByteShortDoNot) {
  std::vector<uint8_t> rgb(3 * 2 * 3);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<uint8_t>(i * 13);
  std::vector<std::vector<uint8_t>> files = {test::MakePng(3, 2, 3, rgb), SmallGif()};
#ifndef _WIN32
  files.push_back(test::MakeJpeg(3, 2, rgb, 90));  // cjpeg runs on the build machine only
#endif
  for (const auto* file = files.data(); file != files.data() + files.size(); ++file) {
    const auto image = DecodeImage(file->data(), file->size());
    ASSERT_TRUE(image);
    EXPECT_GE(image->width, 2u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_FALSE(DecodeImage(file->data(), file->size() - 1).has_value());
  }
}

// A well-formed header over enough data, but a decode that would take more memory than the
// limit allows: refused with its own text before any allocation.
TEST(HostileImages, DecodingMemoryIsBounded) {
  // 8000 x 8000 RGBA PNG: 64 Mpixels, within the pixel limit, with as much data as deflate
  // needs for it at best, but about 1 GiB to decode.
  const std::vector<uint8_t> png = RgbaPngOfDepth(8000, 8000, 8, 300000);
  EXPECT_FALSE(DecodeImage(png.data(), png.size()).has_value());
  MemoryBufferHandle port;
  EXPECT_EQ(RB_Pos_PrintRasterImageFromData(port.get(), 384, 0, png.data(),
                                            static_cast<int32_t>(png.size()), 0, 0),
            0);
  const std::string failure = RB_Library_GetLastErrorText();
  EXPECT_NE(failure.find("too large to decode"), std::string::npos) << failure;
  EXPECT_TRUE(port.Bytes().empty());
}

}  // namespace
}  // namespace zorvane::image
