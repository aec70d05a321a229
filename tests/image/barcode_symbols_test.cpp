// Software barcodes and QR codes. Every symbology a real decoder knows is rendered through the
// exports, written as a PNG and read back by zbarimg and ZXingReader, so an independent reader
// says the bars are right; check digits, code-set choices and the image layout are checked
// directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image/ImageFixtures.h"
#include "printer/barcode/BarcodeSymbol.h"
#include "printer/barcode/CheckDigits.h"
#include "printer/barcode/Code128Symbol.h"
#include "printer/barcode/TwoWidthSymbols.h"
#include "support/TempDir.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// The pixels of a symbol image with `quiet` white pixels added on every side.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Picture WithQuietZone(const std::vector<uint32_t>& pixels, int width, int height, int quiet,
                      int scale = 1) {
  Picture out;
  out.width = width * scale + 2 * quiet;
  out.height = height * scale + 2 * quiet;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, kWhite);
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x)
      out.pixels[(y + quiet) * out.width + x + quiet] = pixels[(y / scale) * width + x / scale];
  return out;
}

std::optional<Picture> RenderBarcode(int32_t type, const std::string& text, int32_t unit) {
  const int32_t width = RB_Barcode_GetBarcodeWidth(type, unit, text.c_str());
  if (width <= 0) return std::nullopt;
  const int32_t height = 80;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  int32_t w = 0, h = 0;
  if (RB_Barcode_GetBarcodeRGBAData(type, unit, height, kWhite, kBlack, text.c_str(), pixels.data(),
                                    width * height * 4, &w, &h) != 1 ||
      w != width || h != height)
    return std::nullopt;
  return WithQuietZone(pixels, w, h, 40);
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTool("zbarimg")) << "zbarimg (package zbar-tools) is needed";
    ASSERT_TRUE(HaveTool("ZXingReader")) << "ZXingReader (package zxing-cpp-tools) is needed";
  }

  std::string Write(const Picture& picture, const std::string& name) {
    const std::string path = dir_.File(name + ".png");
    WriteRgbaPng(path, picture.width, picture.height, picture.pixels);
    return path;
  }

  // "TYPE:data" lines.
  std::set<std::string> Zbar(const std::string& path) {
    return Lines(
        RunTool("zbarimg --nodbus -q -Sean2.enable -Sean5.enable " + path + " 2>/dev/null").output);
  }

  // Format "text" of the one symbol found, or "None".
  std::string Zxing(const std::string& path) {
    const std::string out = RunTool("ZXingReader -1 " + path + " 2>/dev/null").output;
    const size_t at = out.find(' ');
    std::string rest = at == std::string::npos ? out : out.substr(at + 1);
    while (!rest.empty() && rest.back() == '\n')
      rest.pop_back();
    return rest;
  }

  // The full report (identifier lines and all).
  std::string ZxingReport(const std::string& path) {
    return RunTool("ZXingReader " + path + " 2>/dev/null").output;
  }

  TempDir dir_;
};

struct DecodedCase {
  int32_t type;
  std::string text;
  int32_t unit;
  std::set<std::string> zbar;  // every line zbarimg prints
  std::string zxing;           // what ZXingReader prints after the file name
};

TEST_F(DecoderTest, EverySymbologyAReaderKnowsDecodesToItsText) {
  const std::vector<DecodedCase> cases = {
      {0, "12345678901", 3, {"EAN-13:0123456789012"}, "UPC-A \"123456789012\""},
      {0, "03600029145xyz", 2, {"EAN-13:0036000291452"}, "UPC-A \"036000291452\""},
      {1, "123456", 3, {"EAN-13:0012345000065"}, "UPC-E \"01234565\""},
      {1, "654321", 2, {"EAN-13:0065100004327"}, "UPC-E \"06543217\""},
      {2, "400638133393", 3, {"EAN-13:4006381333931"}, "EAN-13 \"4006381333931\""},
      {2, "4006381333939", 2, {"EAN-13:4006381333931"}, "EAN-13 \"4006381333931\""},
      {3, "9638507", 3, {"EAN-8:96385074"}, "EAN-8 \"96385074\""},
      {4, "CODE 39-X.$/+%", 2, {"CODE-39:CODE 39-X.$/+%"}, "Code39 \"CODE 39-X.$/+%\""},
      {5, "12345", 3, {"I2/5:012345"}, "ITF \"012345\""},
      {6, "1234-5678", 3, {"Codabar:A1234-5678A"}, "Codabar \"1234-5678\""},
      {6, "B40156.$:/+D", 2, {"Codabar:B40156.$:/+D"}, "Codabar \"40156.$:/+\""},
      {7, "Code 93 a!", 3, {"CODE-93:Code 93 a!"}, "Code93 \"Code 93 a!\""},
      {7, "TEST93", 3, {"CODE-93:TEST93"}, "Code93 \"TEST93\""},
      {8,
       "Hello, 12345678 world",
       2,
       {"CODE-128:Hello, 12345678 world"},
       "Code128 \"Hello, 12345678 world\""},
      {8, "0123456789", 2, {"CODE-128:0123456789"}, "Code128 \"0123456789\""},
      {8, "A12345B", 2, {"CODE-128:A12345B"}, "Code128 \"A12345B\""},
      {11,
       "\x99"
       "1234\x94"
       "ab\x95"
       "C",
       3,
       {"CODE-128:1234abC"},
       "Code128 \"1234abC\""},
      {11,
       "x\x92"
       "Ay",
       3,
       {"CODE-128:xAy"},
       "Code128 \"xAy\""},
      {12, "0112345678901231", 2, {"CODE-128:0112345678901231"}, "Code128 \"0112345678901231\""},
      {13, "1234567", 3, {"I2/5:12345670"}, "ITF \"12345670\""},
      {13, "123456", 3, {"I2/5:01234565"}, "ITF \"01234565\""},
      {14, "Abc+1", 2, {"CODE-39:A+B+C/K14"}, "Code39 \"A+B+C/K14\""},
      {15, "Abc+1", 2, {"CODE-39:A+B+C/K1"}, "Code39 \"A+B+C/K1\""},
      {16,
       "40063813339312",
       3,
       {"EAN-13:4006381333931", "EAN-2:12"},
       "EAN-13 \"4006381333931 12\""},
      {17,
       "40063813339312345",
       3,
       {"EAN-13:4006381333931", "EAN-5:12345"},
       "EAN-13 \"4006381333931 12345\""},
      {17,
       "400638133393190210",
       3,
       {"EAN-13:4006381333931", "EAN-5:90210"},
       "EAN-13 \"4006381333931 90210\""},
      {18, "123456712", 3, {"EAN-8:12345670", "EAN-2:12"}, "EAN-8 \"12345670 12\""},
      {19, "123456754321", 3, {"EAN-8:12345670", "EAN-5:54321"}, "EAN-8 \"12345670 54321\""},
      {21, "1234567890199", 3, {"EAN-13:0123456789012", "EAN-2:99"}, "UPC-A \"123456789012 99\""},
      {22,
       "1234567890112345",
       3,
       {"EAN-13:0123456789012", "EAN-5:12345"},
       "UPC-A \"123456789012 12345\""},
      {23, "12345612", 3, {"EAN-13:0012345000065", "EAN-2:12"}, "UPC-E \"01234565 12\""},
      {24, "12345612345", 3, {"EAN-13:0012345000065", "EAN-5:12345"}, "UPC-E \"01234565 12345\""},
      {28, "1234567890123", 2, {"I2/5:12345678901231"}, "ITF \"12345678901231\""},
      {28, "0001234560001", 1, {"I2/5:00012345600012"}, "ITF \"00012345600012\""},
      {28, "12345678901234", 2, {"I2/5:0123456789012341"}, "ITF \"0123456789012341\""},
      {29, "1234567890123", 2, {"CODE-128:12345678901231"}, "Code128 \"12345678901231\""},
      {29, "40063813339310", 2, {"CODE-128:400638133393104"}, "Code128 \"400638133393104\""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const DecodedCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "type " << c.type << " text " << c.text);
    const auto picture = RenderBarcode(c.type, c.text, c.unit);
    ASSERT_TRUE(picture);
    const std::string path = Write(*picture, "symbol" + std::to_string(i));
    EXPECT_EQ(Zbar(path), c.zbar);
    EXPECT_EQ(Zxing(path), c.zxing);
  }
}

// A barcode image printed through the raster pipeline (as a BMP, mean threshold, plain
// strips), turned back into a picture from the command bytes: still readable, so the bit order
// and row layout of the raster form are right end to end.
TEST_F(DecoderTest, ABarcodePrintedAsARasterImageStaysReadable) {
  const auto symbol = RenderBarcode(8, "Raster 2026", 2);
  ASSERT_TRUE(symbol);
  std::vector<Rgb> colours;
  for (const uint32_t p : symbol->pixels)
    colours.push_back(p == kWhite ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
  const auto bmp = MakeBmp(symbol->width, symbol->height, 24, false, {}, {}, colours);
  RB_HANDLE port = RB_Port_OpenMemoryBuffer(1 << 20);
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(RB_Pos_PrintRasterImageFromData(port, 0, 0, bmp.data(),
                                            static_cast<int32_t>(bmp.size()), 1, 0),
            1);
  const uint8_t* bytes = RB_Port_GetMemoryBufferDataPointer(port);
  const int32_t length = RB_Port_GetMemoryBufferDataLength(port);
  Picture printed;
  printed.width = symbol->width;
  for (int32_t at = 0; at + 8 <= length;) {
    const int rowBytes = bytes[at + 4] | (bytes[at + 5] << 8);
    const int rows = bytes[at + 6] | (bytes[at + 7] << 8);
    ASSERT_EQ(rowBytes, (symbol->width + 7) / 8);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < symbol->width; ++x) {
        const bool dot = (bytes[at + 8 + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        printed.pixels.push_back(dot ? kBlack : kWhite);
      }
    }
    printed.height += rows;
    at += 8 + rowBytes * rows;
  }
  RB_Port_Close(port);
  EXPECT_EQ(printed.pixels, symbol->pixels);
  const std::string path = Write(printed, "printed");
  EXPECT_EQ(Zbar(path), std::set<std::string>{"CODE-128:Raster 2026"});
  EXPECT_EQ(Zxing(path), "Code128 \"Raster 2026\"");
}

TEST_F(DecoderTest, Gs1StartsWithFnc1AndPlainCode128DoesNot) {
  const auto gs1 = RenderBarcode(12, "0112345678901231", 2);
  const auto plain = RenderBarcode(8, "0112345678901231", 2);
  ASSERT_TRUE(gs1 && plain);
  EXPECT_NE(ZxingReport(Write(*gs1, "gs1")).find("Identifier: ]C1"), std::string::npos);
  EXPECT_NE(ZxingReport(Write(*plain, "plain")).find("Identifier: ]C0"), std::string::npos);
}

TEST_F(DecoderTest, QrCodesDecodeBack) {
  const std::string texts[] = {"hello", "https://example.com/zorvane?x=1&y=2",
                               "Zorvane 1.0: QR/8-bit & more"};
  for (int32_t level = 0; level <= 3; ++level) {
    for (const std::string& text : texts) {
      const int32_t width = RB_Qrcode_GetQrcodeWidth(text.c_str(), 0, level);
      ASSERT_GE(width, 21);
      std::vector<uint32_t> modules(static_cast<size_t>(width) * width);
      int32_t w = 0, h = 0;
      ASSERT_EQ(RB_Qrcode_GetQrcodeRGBAData(text.c_str(), 0, level, kWhite, kBlack, modules.data(),
                                            width * width * 4, &w, &h),
                1);
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, width);
      const std::string path =
          Write(WithQuietZone(modules, w, h, 32, 8), "qr" + std::to_string(level));
      EXPECT_EQ(Zbar(path), std::set<std::string>{"QR-Code:" + text});
      EXPECT_EQ(Zxing(path), "QRCode \"" + text + "\"");
    }
  }
}

TEST(QrSymbol, VersionOneIs21ModulesWithItsFinderPatterns) {
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("hello", 1, 0), 21);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("hello", 2, 0), 25);
  std::vector<uint32_t> modules(21 * 21, 0x5A5A5A5A);
  int32_t w = 0, h = 0;
  ASSERT_EQ(RB_Qrcode_GetQrcodeRGBAData("hello", 1, 0, 1, 2, modules.data(), 21 * 21 * 4, &w, &h),
            1);
  // The top-left finder: a dark 7 x 7 ring around a light ring around a dark 3 x 3 centre.
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool ring = y == 0 || y == 6 || x == 0 || x == 6;
      const bool centre = y >= 2 && y <= 4 && x >= 2 && x <= 4;
      EXPECT_EQ(modules[y * 21 + x], ring || centre ? 2u : 1u) << x << "," << y;
    }
  }
  EXPECT_EQ(modules[7 * 21 + 7], 1u);  // the separator is light
}

TEST(QrSymbol, FailuresWriteNothing) {
  std::vector<uint32_t> modules(21 * 21, 7);
  int32_t w = -1, h = -1;
  const std::string tooLong(3000, 'x');  // beyond version 40 at level L in 8-bit mode
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("", 1, 0), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth(nullptr, 1, 0), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth(tooLong.c_str(), 0, 0), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("hello", 1, 4), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("hello", 1, -1), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("hello", 41, 0), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeWidth("hello", -1, 0), 0);
  EXPECT_EQ(
      RB_Qrcode_GetQrcodeRGBAData("hello", 1, 0, 1, 2, modules.data(), 21 * 21 * 4 - 1, &w, &h), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeRGBAData("hello", 1, 0, 1, 2, nullptr, 21 * 21 * 4, &w, &h), 0);
  EXPECT_EQ(RB_Qrcode_GetQrcodeRGBAData("", 1, 0, 1, 2, modules.data(), 21 * 21 * 4, &w, &h), 0);
  EXPECT_TRUE(std::all_of(modules.begin(), modules.end(), [](uint32_t m) { return m == 7; }));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

TEST(CheckDigits, ModuloTenWithWeightsThreeAndOne) {
  EXPECT_EQ(barcode::Mod10Weight3FromRight("400638133393"), '1');
  EXPECT_EQ(barcode::Mod10Weight3FromRight("03600029145"), '2');
  EXPECT_EQ(barcode::Mod10Weight3FromRight("55"), '0');  // 15 + 5 = 20: a multiple of 10 gives 0
  EXPECT_EQ(barcode::Mod10Weight3FromRight("1234567"), '0');
  EXPECT_EQ(barcode::Mod10Weight3FromLeft("1234567890123"), '1');
  EXPECT_EQ(barcode::MsiMod10("1234567"), '4');  // the Luhn digit of 1234567
  EXPECT_EQ(barcode::MsiMod10("7992739871"), '3');
}

int32_t Width(int32_t type, const std::string& text, int32_t unit = 1) {
  return RB_Barcode_GetBarcodeWidth(type, unit, text.c_str());
}

TEST(Barcode, WidthsFollowTheSymbologiesElements) {
  struct Case {
    int32_t type;
    std::string text;
    int32_t width;  // at unit width 1
  };
  const Case cases[] = {
      {0, "12345678901", 95},
      {1, "123456", 51},
      {2, "400638133393", 95},
      {3, "1234567", 67},
      {16, "40063813339312", 95 + 10 + 4 + 7 + 2 + 7},
      {17, "40063813339312345", 95 + 10 + 4 + 5 * 7 + 4 * 2},
      {4, "A", 3 * 16},   // start, A, stop: 16 modules each with the gap
      {14, "A", 4 * 16},  // plus the check character
      {5, "12", 4 + 18 + 6},
      {13, "1", 4 + 18 + 6},  // "1" + check 7 -> "17"
      {28, "1234567890123", 4 + 7 * 18 + 6 + 60},
      {28, "12345678901234", 4 + 8 * 18 + 6 + 60},  // 0, 14 digits, check: 16 digits
      {6, "1", 13 + 11 + 13 + 3},  // A1A: A has 3 wide elements, 1 has 2, a gap after each
      {7, "A", 9 * 5 + 1},         // start, A, C, K, stop, termination bar
      {8, "0123456789", 11 * 7 + 13},
      {9, "1", 4 * (9 + 1)},  // start, 1, C = 1, stop: 2 wide elements each, and gaps
      {10, "1", 4 + 4 * 4 + 5},
      {26, "1", 4 + 2 * 16 + 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Width(c.type, c.text), c.width) << c.type << " " << c.text;
  EXPECT_EQ(Width(28, "1234567890123", 2), 332);
  EXPECT_EQ(Width(28, "12345678901234", 2), 368);
  // Four switches and data: start, A, B, code B, C, check, stop.
  EXPECT_EQ(Width(11,
                  "\x98"
                  "AB\x94"
                  "C"),
            6 * 11 + 13);
  EXPECT_EQ(barcode::BarcodeWidthAtUnitWidth1(8, "0123456789"), 90);
}

TEST(Barcode, RejectsWhatThePreparationRejects) {
  struct Case {
    int32_t type;
    std::string text;
  };
  const Case cases[] = {
      {0, "1234567890"},
      {0, "1234567890A"},
      {1, "12345"},
      {1, "12345A"},
      {2, "12345678901"},
      {2, "12345678901234"},
      {2, "40063813339X"},
      {3, "123456"},
      {4, "abc"},
      {4, "A*B"},
      {5, "12a"},
      {6, "12E"},
      {7, "caf\xC3\xA9"},
      {8, "\x80"},
      {9, "12+"},
      {10, "12.3"},
      {11,
       "\x97"
       "abc"},
      {11, "A\x99"},
      {11,
       "\x99"
       "123"},
      {11, "\x99\x90"},
      {11, "\x98\x01"},
      {11,
       "\x97"
       "a"},
      // After SHIFT the bytes are still checked in the current set: 'a' is not a byte of A.
      {11,
       "\x97"
       "A\x92"
       "a"},
      {13, "12-3"},
      {14, "\xFF"},
      {16, "4006381333931"},
      {18, "12345671"},
      {21, "123456789011"},
      {22, "123456789011234"},
      {23, "1234561"},
      {24, "1234561234"},
      {26, "12a"},
      {28, "123456789012"},
      {28, "123456789012A"},
      {29, "123456789012"},
      {29, "123456789012X"},
      {20, "1"},
      {25, "1"},
      {27, "1"},
      {30, "1"},
      {-1, "1"},
      {8, ""},
      {8, std::string(201, 'A')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Width(c.type, c.text), 0) << c.type << " " << testing::PrintToString(c.text);
  EXPECT_EQ(RB_Barcode_GetBarcodeWidth(8, 1, nullptr), 0);
  EXPECT_EQ(RB_Barcode_GetBarcodeWidth(8, 0, "A"), 0);
  EXPECT_EQ(RB_Barcode_GetBarcodeWidth(8, -2, "A"), 0);
  // 200 bytes are accepted; the row is cut at 2000 pixels.
  EXPECT_EQ(Width(8, std::string(200, 'A')), 2000);
  EXPECT_EQ(Width(4, "ABC", 100), 2000);
}

// Elements of a module string as 'n' (1 module) and 'w' (3 modules), bars and spaces alike.
std::string Elements(const std::string& modules) {
  std::string elements;
  for (size_t i = 0; i < modules.size();) {
    size_t run = 1;
    while (i + run < modules.size() && modules[i + run] == modules[i])
      ++run;
    elements.push_back(run == 1 ? 'n' : run == 3 ? 'w' : '?');
    i += run;
  }
  return elements;
}

// No decoder at hand reads Code 11 or MSI, so their rows are read back here with the
// symbologies' published element tables.
std::string ReadCode11(const std::string& modules) {
  static const std::pair<const char*, char> kTable[] = {
      {"nnnnw", '0'}, {"wnnnw", '1'}, {"nwnnw", '2'}, {"wwnnn", '3'},
      {"nnwnw", '4'}, {"wnwnn", '5'}, {"nwwnn", '6'}, {"nnnww", '7'},
      {"wnnwn", '8'}, {"wnnnn", '9'}, {"nnwnn", '-'}, {"nnwwn", '*'}};
  const std::string elements = Elements(modules);
  std::string text;
  for (size_t i = 0; i + 6 <= elements.size(); i += 6) {
    if (elements[i + 5] != 'n') return "bad gap";
    char c = '?';
    for (const auto& [pattern, character] : kTable) {
      if (elements.compare(i, 5, pattern) == 0) c = character;
    }
    text.push_back(c);
  }
  return elements.size() % 6 == 0 ? text : "bad length";
}

std::string ReadMsi(const std::string& modules) {
  const std::string elements = Elements(modules);
  if (elements.size() < 5 || elements.compare(0, 2, "wn") != 0 ||
      elements.compare(elements.size() - 3, 3, "nwn") != 0 || (elements.size() - 5) % 8 != 0)
    return "bad frame";
  std::string digits;
  for (size_t i = 2; i + 8 <= elements.size() - 3; i += 8) {
    int value = 0;
    for (size_t bit = 0; bit < 4; ++bit) {
      const std::string pair = elements.substr(i + 2 * bit, 2);
      if (pair != "wn" && pair != "nw") return "bad bit";
      value = value * 2 + (pair == "wn" ? 1 : 0);
    }
    digits.push_back(static_cast<char>('0' + value));
  }
  return digits;
}

TEST(Barcode, Code11CarriesItsCheckDigits) {
  // 123-45: C = (5 + 4x2 + 10x3 + 3x4 + 2x5 + 1x6) mod 11 = 71 mod 11 = 5; no K below 10.
  EXPECT_EQ(ReadCode11(*barcode::EncodeBarcode(9, "123-45")), "*123-455*");
  // 1234567890: C = 210 mod 11 = 1; K (weights 1 to 9 over data and C) = 229 mod 11 = 9.
  EXPECT_EQ(ReadCode11(*barcode::EncodeBarcode(9, "1234567890")), "*123456789019*");
  // A C of 10 is written as "-": 10 x 1 = 10.
  EXPECT_EQ(ReadCode11(*barcode::EncodeBarcode(9, "-")), "*--*");
}

TEST(Barcode, MsiDigitsAndItsCheckDigit) {
  EXPECT_EQ(ReadMsi(*barcode::EncodeBarcode(10, "80523")), "80523");
  EXPECT_EQ(ReadMsi(*barcode::EncodeBarcode(26, "1234567")), "12345674");
  // More than 18 digits are cut to 18 before the check digit.
  EXPECT_EQ(ReadMsi(*barcode::EncodeBarcode(26, "1234567890123456789")),
            std::string("123456789012345678") + barcode::MsiMod10("123456789012345678"));
}

TEST(Barcode, Ean13CheckDigitIsComputedOrReplaced) {
  EXPECT_EQ(Width(2, "400638133393"), Width(2, "4006381333939"));
  std::vector<uint32_t> a(95), b(95);
  int32_t w = 0, h = 0;
  ASSERT_EQ(RB_Barcode_GetBarcodeRGBAData(2, 1, 1, 0, 1, "400638133393", a.data(), 95 * 4, &w, &h),
            1);
  ASSERT_EQ(RB_Barcode_GetBarcodeRGBAData(2, 1, 1, 0, 1, "4006381333939", b.data(), 95 * 4, &w, &h),
            1);
  EXPECT_EQ(a, b);
}

TEST(Barcode, Itf14DigitsFromThirteenOrMore) {
  struct Case {
    const char* text;
    const char* digits;
  };
  const Case cases[] = {
      {"1234567890123", "12345678901231"},
      {"12345678901230", "0123456789012301"},  // leading 0, the 14 digits, check of the first 13
      {"12345678901239", "0123456789012391"},
      {"1234567890123456", "0123456789012341"},  // digits past the 14th are dropped
      {"0001234560001", "00012345600012"},
  };
  for (const Case& c : cases) {
    const auto digits = barcode::Itf14Digits(c.text);
    ASSERT_TRUE(digits) << c.text;
    EXPECT_EQ(*digits, c.digits) << c.text;
  }
}

TEST(Barcode, Interleaved2of5WithCheckAlwaysHasAnEvenDigitCount) {
  // 1234567 + check 0 = 8 digits; 0123456 + check 5 = 8 digits.
  EXPECT_EQ(Width(13, "1234567"), 4 + 4 * 18 + 6);
  EXPECT_EQ(Width(13, "123456"), 4 + 4 * 18 + 6);
}

TEST(Code128, AutomaticCodeSets) {
  using barcode::Code128AutoValues;
  using Values = barcode::Code128Values;
  struct Case {
    std::string text;
    bool gs1;
    Values values;
  };
  const Case cases[] = {
      {"0123456789", false, {105, 1, 23, 45, 67, 89}},  // C, no switches
      {"12", false, {105, 12}},
      {"123", false, {105, 12, 100, 19}},  // a single character left: B
      {"12", true, {104, 102, 17, 18}},    // GS1: 1 to 3 digits start in B
      {"12345A", false, {105, 12, 34, 100, 21, 33}},
      {"A12345", false, {104, 33, 17, 99, 23, 45}},  // odd run: first digit in B
      {"A1234B", false, {104, 33, 99, 12, 34, 100, 34}},
      {"\x01"
       "A",
       false,
       {103, 65, 33}},                       // control first: A
      {"12\x01", false, {103, 17, 18, 65}},  // digits then a control character: A
      {"a\x01"
       "b",
       false,
       {104, 65, 98, 65, 66}},                       // B: SHIFT for one control character
      {"a\x01\x02", false, {104, 65, 101, 65, 66}},  // B: CODE A for more
      {"\x01"
       "a\x02",
       false,
       {103, 65, 98, 65, 66}},  // A: SHIFT for one lower-case character
      {"\x01"
       "ab",
       false,
       {103, 65, 100, 65, 66}},                             // A: CODE B
      {"1234\x01\x02", false, {105, 12, 34, 101, 65, 66}},  // C to A: two control characters
  };
  for (const Case& c : cases) {
    const auto values = Code128AutoValues(c.text, c.gs1);
    ASSERT_TRUE(values) << testing::PrintToString(c.text);
    EXPECT_EQ(*values, c.values) << testing::PrintToString(c.text);
  }
}

TEST(Code128, CheckSymbolIsTheWeightedSumModulo103) {
  // Start B (104) + 1 x 'A'(33) + 2 x 'B'(34) = 205: 205 mod 103 = 102.
  EXPECT_EQ(barcode::Code128Check({104, 33, 34}), 102);
  EXPECT_EQ(barcode::Code128Check({105, 12, 34, 56}), (105 + 12 + 68 + 168) % 103);
}

TEST(Code128, CallerChosenCodeSets) {
  using Values = barcode::Code128Values;
  struct Case {
    std::string text;
    Values values;
  };
  const Case cases[] = {
      {"AB", {104, 33, 34}},
      {"\x97\x01"
       "A",
       {103, 65, 33}},
      {"\x99"
       "1234",
       {105, 12, 34}},
      {"\x99"
       "12\x93",
       {105, 12, 99}},  // 93 in C: the value 99
      {"\x99"
       "12\x94"
       "a",
       {105, 12, 100, 65}},
      {"\x96"
       "12",
       {104, 102, 17, 18}},
      {"a\x90\x91", {104, 65, 96, 97}},
      {"a\x95\x01", {104, 65, 101, 65}},
      {"a\x94"
       "b",
       {104, 65, 100, 66}},  // the switch is written as given, also in B
      {"a\x95\x95\x01", {104, 65, 101, 101, 65}},
      // SHIFT is the value 98; the byte after it is read in the current set (A here).
      {"\x97"
       "A\x92\x01",
       {103, 33, 98, 65}},
      {"\x98"
       "A\x92"
       "a",
       {104, 33, 98, 65}},
      {"A\x92", {104, 33, 98}},  // a trailing SHIFT
      {"\x99", {105}},           // a start byte without data
      {"\x97", {103}},
  };
  for (const Case& c : cases) {
    const auto values = barcode::Code128ManualValues(c.text);
    ASSERT_TRUE(values) << testing::PrintToString(c.text);
    EXPECT_EQ(*values, c.values) << testing::PrintToString(c.text);
  }
}

TEST(BarcodeImage, RowsRepeatTheBarRow) {
  const int32_t width = Width(8, "Hi", 2);
  ASSERT_GT(width, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * 5 + 1, 0xDEADBEEF);
  int32_t w = 0, h = 0;
  ASSERT_EQ(RB_Barcode_GetBarcodeRGBAData(8, 2, 5, 0x11, 0x22, "Hi", pixels.data(), width * 5 * 4,
                                          &w, &h),
            1);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(pixels[0], 0x22u);                               // the row starts with a bar
  EXPECT_EQ(pixels[1], 0x22u);                               // two pixels per module
  EXPECT_EQ(pixels[static_cast<size_t>(width) - 1], 0x22u);  // Code 128 ends with a bar
  for (int32_t y = 1; y < 5; ++y)
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + width, pixels.begin() + y * width));
  EXPECT_EQ(pixels.back(), 0xDEADBEEFu);
}

TEST(BarcodeImage, CapacityHeightAndPointerAreChecked) {
  const int32_t width = Width(4, "A", 1);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * 3, 9);
  int32_t w = -1, h = -1;
  EXPECT_EQ(
      RB_Barcode_GetBarcodeRGBAData(4, 1, 3, 0, 1, "A", pixels.data(), width * 3 * 4 - 4, &w, &h),
      0);
  EXPECT_EQ(RB_Barcode_GetBarcodeRGBAData(4, 1, 0, 0, 1, "A", pixels.data(), width * 3 * 4, &w, &h),
            0);
  EXPECT_EQ(RB_Barcode_GetBarcodeRGBAData(4, 1, 3, 0, 1, "A", nullptr, width * 3 * 4, &w, &h), 0);
  EXPECT_EQ(RB_Barcode_GetBarcodeRGBAData(4, 1, 3, 0, 1, "a", pixels.data(), width * 3 * 4, &w, &h),
            0);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 9; }));
  EXPECT_EQ(w, -1);
  // Height 1: a single row.
  ASSERT_EQ(RB_Barcode_GetBarcodeRGBAData(4, 1, 1, 0, 1, "A", pixels.data(), width * 4, &w, &h), 1);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(pixels[static_cast<size_t>(width)], 9u);
  // Code 39 ends with the narrow gap after the stop character.
  EXPECT_EQ(pixels[static_cast<size_t>(width) - 1], 0u);
  EXPECT_EQ(pixels[static_cast<size_t>(width) - 2], 1u);
}

TEST(BarcodeImage, Itf14SitsInItsBearerBox) {
  const int32_t width = Width(28, "1234567890123", 2);
  ASSERT_EQ(width, 332);
  const int32_t height = 50;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  int32_t w = 0, h = 0;
  ASSERT_EQ(RB_Barcode_GetBarcodeRGBAData(28, 2, height, 0, 1, "1234567890123", pixels.data(),
                                          width * height * 4, &w, &h),
            1);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool box = y < 10 || y >= height - 10 || x < 10 || x >= width - 10;
      const bool quiet = !box && (x < 30 || x >= width - 30);
      if (box) {
        ASSERT_EQ(at(x, y), 1u) << x << "," << y;
      } else if (quiet) {
        ASSERT_EQ(at(x, y), 0u) << x << "," << y;
      }
    }
  }
  // The bars start at column 30 with the start pattern's narrow bar (2 pixels), then a space.
  EXPECT_EQ(at(30, 25), 1u);
  EXPECT_EQ(at(31, 25), 1u);
  EXPECT_EQ(at(32, 25), 0u);
}

}  // namespace
}  // namespace zorvane::test
