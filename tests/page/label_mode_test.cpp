// Label mode: the byte layout of every command (including the parameter orders that differ
// from the argument order), the image forms, and what is sent when something fails.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "page/PageTestSupport.h"
#include "support/ScriptedHandle.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// Pins the bytes that label-mode calls send: a table of commands, the image forms, refused input,
// and a barcode on a port that cuts writes short. A table row holds a name, a call that needs only
// the handle, and the expected hex; LabelBytes runs the call on a fresh memory buffer and compares
// the whole buffer. The JBIG test goes further and checks the content with an outside decoder: it
// cuts the entity out of the sent command, writes it to a temporary file, has RunCommand run
// jbgtopbm on it, and compares the dots that ParsePbm reads back.
struct LabelCase {
  std::string name;
  std::function<int(RB_HANDLE)> call;
  std::string hex;
};

// The result becomes the end of the test's name, so row names must be unique and made of letters,
// digits or underscores.
std::string LabelCaseName(const ::testing::TestParamInfo<LabelCase>& param) {
  return param.param.name;
}

class LabelBytes : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelBytes, SendsTheExactCommand) {
  MemoryBufferHandle memory;
  ASSERT_NE(memory.get(), nullptr);
  EXPECT_EQ(GetParam().call(memory.get()), 1);
  // Normal decodes and re-encodes the expected hex, so both sides have the same spacing. Comparing
  // the whole buffer also catches stray bytes after the command.
  EXPECT_EQ(memory.Hex(), Normal(GetParam().hex));
}

// Two-byte fields go out low byte first and keep the low 16 bits: 576 is 40 02, 0x10001 is 01 00
// and -1 is FF FF. One-byte fields keep the low 8 bits, so 0x201 copies becomes 01. Rect and Box
// send the far corner as start plus size: 10 + 100 = 0x6E and 10 + 50 = 0x3C, without the minus
// one that page mode applies. Barcode is two commands: 1D 48 02 carries the fifth argument, which
// the 1A 30 command then leaves out.
INSTANTIATE_TEST_SUITE_P(
    Commands, LabelBytes,
    ::testing::Values(
        LabelCase{"Enable", [](RB_HANDLE h) { return RB_Label_EnableLabelMode(h); },
                  "1F 28 4C 01 00 31"},
        LabelCase{"Disable", [](RB_HANDLE h) { return RB_Label_DisableLabelMode(h); },
                  "1F 28 4C 01 00 00"},
        LabelCase{"Calibrate", [](RB_HANDLE h) { return RB_Label_CalibrateLabel(h); }, "1F 63"},
        LabelCase{"Feed", [](RB_HANDLE h) { return RB_Label_FeedLabel(h); }, "1A 0C 30"},
        LabelCase{"PageBegin", [](RB_HANDLE h) { return RB_Label_PageBegin(h, 0, 0, 576, 400, 0); },
                  "1A 5B 01 00 00 00 00 40 02 90 01 00"},
        LabelCase{"PageBeginWraps",
                  [](RB_HANDLE h) { return RB_Label_PageBegin(h, 0x10001, -1, 8, 9, 0x101); },
                  "1A 5B 01 01 00 FF FF 08 00 09 00 01"},
        LabelCase{"PagePrint", [](RB_HANDLE h) { return RB_Label_PagePrint(h, 0x201); },
                  "1A 4F 01 01"},
        LabelCase{"Text", [](RB_HANDLE h) { return RB_Label_DrawText(h, 1, 2, 3, 4, "AB"); },
                  "1A 54 01 01 00 02 00 03 00 04 00 41 42 00"},
        LabelCase{"EmptyText", [](RB_HANDLE h) { return RB_Label_DrawText(h, 1, 2, 3, 4, ""); },
                  "1A 54 01 01 00 02 00 03 00 04 00 00"},
        LabelCase{"TextInBytesKeepsAZero",
                  [](RB_HANDLE h) { return RB_Label_DrawTextInBytes(h, 1, 2, 3, 4, "A\0B", 3); },
                  "1A 54 01 01 00 02 00 03 00 04 00 41 00 42 00"},
        LabelCase{"TextInGBK",
                  [](RB_HANDLE h) { return RB_Label_DrawTextInGBK(h, 1, 2, 3, 4, u"\u4E2DA"); },
                  "1A 54 01 01 00 02 00 03 00 04 00 D6 D0 41 00"},
        LabelCase{"TextInUTF8",
                  [](RB_HANDLE h) { return RB_Label_DrawTextInUTF8(h, 1, 2, 3, 4, u"\u4E2D"); },
                  "1A 54 01 01 00 02 00 03 00 04 00 E4 B8 AD 00"},
        LabelCase{"TextInShiftJIS",
                  [](RB_HANDLE h) { return RB_Label_DrawTextInShiftJIS(h, 1, 2, 3, 4, u"\u3042"); },
                  "1A 54 01 01 00 02 00 03 00 04 00 82 A0 00"},
        LabelCase{"Barcode",
                  [](RB_HANDLE h) { return RB_Label_DrawBarcode(h, 10, 20, 3, 2, 5, 6, 7, "12"); },
                  "1D 48 02 1A 30 00 0A 00 14 00 03 05 06 07 31 32 00"},
        LabelCase{"QrCodePutsTwoParametersFirst",
                  [](RB_HANDLE h) { return RB_Label_DrawQRCode(h, 10, 20, 3, 4, 5, 6, "AB"); },
                  "1A 31 00 03 04 0A 00 14 00 05 06 41 42 00"},
        LabelCase{
            "QrCodeInBytes",
            [](RB_HANDLE h) { return RB_Label_DrawQRCodeInBytes(h, 10, 20, 3, 4, 5, 6, "A\0", 2); },
            "1A 31 00 03 04 0A 00 14 00 05 06 41 00 00"},
        LabelCase{
            "QrCodeInUTF8",
            [](RB_HANDLE h) { return RB_Label_DrawQRCodeInUTF8(h, 10, 20, 3, 4, 5, 6, u"\u00E9"); },
            "1A 31 00 03 04 0A 00 14 00 05 06 C3 A9 00"},
        LabelCase{
            "Pdf417PutsP5BeforeP4",
            [](RB_HANDLE h) { return RB_Label_DrawPDF417Code(h, 10, 20, 3, 4, 5, 6, 7, "AB"); },
            "1A 31 01 03 05 04 0A 00 14 00 06 07 41 42 00"},
        LabelCase{"Line", [](RB_HANDLE h) { return RB_Label_DrawLine(h, 1, 2, 300, 4, 5, 1); },
                  "1A 5C 01 01 00 02 00 2C 01 04 00 05 00 01"},
        LabelCase{"Rect", [](RB_HANDLE h) { return RB_Label_DrawRect(h, 10, 10, 100, 50, 1); },
                  "1A 2A 00 0A 00 0A 00 6E 00 3C 00 01"},
        LabelCase{"Box", [](RB_HANDLE h) { return RB_Label_DrawBox(h, 10, 10, 100, 50, 3, 0); },
                  "1A 26 01 0A 00 0A 00 6E 00 3C 00 03 00 00"}),
    LabelCaseName);

// Format 1 (one bit per dot), 10 dots wide, rows 2 bytes apart, 3 rows; every bit set, so
// that the pad bits beyond column 10 must be cleared.
const std::vector<uint8_t> kTenDots(6, 0xFF);

// The width goes out rounded up to whole bytes, 10 dots as 16 (10 00). In each row the second byte
// keeps only its top two bits, FF becoming C0, since 8 + 2 dots are real.
TEST(LabelImage, PixelsUncompressed) {
  MemoryBufferHandle memory;
  EXPECT_EQ(RB_Label_DrawImageFromPixels(memory.get(), 5, 7, kTenDots.data(), 6, 10, 3, 2, 1, 0, 0),
            1);
  EXPECT_EQ(memory.Hex(), Normal("1A 21 01 05 00 07 00 10 00 03 00 00 00 FF C0 FF C0 FF C0"));
}

TEST(LabelImage, UnknownCompressionOrImageFailureSendsNothing) {
  MemoryBufferHandle memory;
  // Compression 1 is refused here, although the raster print call takes it; label images know 0
  // and 2.
  EXPECT_EQ(RB_Label_DrawImageFromPixels(memory.get(), 0, 0, kTenDots.data(), 6, 10, 3, 2, 1, 0, 1),
            0);
  EXPECT_EQ(RB_Label_DrawImageFromPixels(memory.get(), 0, 0, kTenDots.data(), 6, 10, 3, 2, 1, 3, 0),
            0);
  // Three rows of stride 2 need 6 bytes, and only 5 are declared.
  EXPECT_EQ(RB_Label_DrawImageFromPixels(memory.get(), 0, 0, kTenDots.data(), 5, 10, 3, 2, 1, 0, 0),
            0);
  EXPECT_EQ(
      RB_Label_DrawImageFromPixels(memory.get(), 0, 0, kTenDots.data(), 6, 10, 3, 2, 10, 0, 0), 0);
  const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawImageFromData(memory.get(), 0, 0, 0, 0, garbage, 8, 0, 0),
                           RB_ERROR_BAD_DATA);
  EXPECT_FAILS_WITH_REASON(
      RB_Label_DrawImageFromFile(memory.get(), 0, 0, 0, 0, "/nonexistent/a.png", 0, 0),
      RB_ERROR_NOT_FOUND);
  // All the calls share one buffer, so this single check covers them together; each image has to
  // be validated before the first byte is sent.
  EXPECT_EQ(memory.Hex(), "");
}

TEST(LabelNullArguments, SendNothing) {
  MemoryBufferHandle memory;
  RB_HANDLE h = memory.get();
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawText(h, 0, 0, 0, 0, nullptr), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawTextInBytes(h, 0, 0, 0, 0, nullptr, 1),
                           RB_ERROR_BAD_ARGUMENT);
  // A good pointer does not excuse a negative length.
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawTextInBytes(h, 0, 0, 0, 0, "A", -1), RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawTextInGBK(h, 0, 0, 0, 0, nullptr), RB_ERROR_BAD_ARGUMENT);
  // A barcode call sends its readable-text command ahead of the label command, so the null check
  // must come before both, or 1D 48 02 would already be in the buffer.
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawBarcode(h, 0, 0, 0, 2, 0, 0, 0, nullptr),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawQRCode(h, 0, 0, 0, 0, 0, 0, nullptr),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawQRCodeInBytes(h, 0, 0, 0, 0, 0, 0, nullptr, 1),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawQRCodeInUTF8(h, 0, 0, 0, 0, 0, 0, nullptr),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawPDF417Code(h, 0, 0, 0, 0, 0, 0, 0, nullptr),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawImageFromData(h, 0, 0, 0, 0, nullptr, 4, 0, 0),
                           RB_ERROR_BAD_ARGUMENT);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawImageFromFile(h, 0, 0, 0, 0, nullptr, 0, 0),
                           RB_ERROR_BAD_ARGUMENT);
  // Size, stride and format are valid for kTenDots, which leaves the null pointer as the only
  // thing wrong.
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawImageFromPixels(h, 0, 0, nullptr, 6, 10, 3, 2, 1, 0, 0),
                           RB_ERROR_BAD_ARGUMENT);
  // Text the encoding cannot carry.
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawTextInShiftJIS(h, 0, 0, 0, 0, u"\uAC00"),
                           RB_ERROR_CONVERSION_FAILED);
  EXPECT_EQ(memory.Hex(), "");
}

TEST(LabelBarcode, ReadableTextCommandGoesOutEvenWhenTheLabelCommandFails) {
  ScriptedPort port;
  // Three bytes a write let the readable-text command through whole (1D 48 01, the type 0x101 cut
  // to its low byte) and cut the longer label command short.
  port.SetWriteResult(3);
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(RB_Label_DrawBarcode(handle, 0, 0, 0, 0x101, 0, 0, 0, "12"),
                           RB_ERROR_WRITE_FAILED);
  EXPECT_EQ(port.WriteCalls(), 2);
  // Six bytes in spaced hex take 6 x 2 + 5 = 17 characters.
  EXPECT_EQ(ToHex(port.Written()).substr(0, 17), "1D 48 01 1A 30 00");
  RB_Port_Close(handle);
}

// Runs a command through the shell and returns what it prints to standard output; a caller that
// wants error text too must add 2>&1. exitCode receives the raw status from pclose, not the plain
// exit code, so only a comparison with 0 is meaningful: on Linux an exit code of 1 reads as 256.
// If the pipe can't be opened it is -1, which no caller can take for success.
std::string RunCommand(const std::string& command, int& exitCode) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    exitCode = -1;
    return output;
  }
  char chunk[256];
  size_t got = 0;
  // Reading to the end of the output before pclose keeps the child from being cut off by a closed
  // pipe while it still writes.
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    output.append(chunk, got);
  exitCode = pclose(pipe);
  return output;
}

// A binary PBM (P4): width, height and the packed rows.
bool ParsePbm(const std::string& file, int& width, int& height, std::vector<uint8_t>& bits) {
  size_t pos = 0;
  // Moves the shared pos past whitespace and # comments, then returns the run of characters up to
  // the next whitespace and leaves pos on it. At the end of the input it returns an empty string.
  auto token = [&]() -> std::string {
    while (pos < file.size()) {
      if (file[pos] == '#') {
        while (pos < file.size() && file[pos] != '\n')
          ++pos;
      } else if (isspace(static_cast<unsigned char>(file[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    const size_t start = pos;
    while (pos < file.size() && !isspace(static_cast<unsigned char>(file[pos])))
      ++pos;
    return file.substr(start, pos - start);
  };
  if (token() != "P4") return false;
  width = std::stoi(token());
  height = std::stoi(token());
  // Exactly one byte is skipped: calling token here would also swallow raster bytes that happen to
  // equal a space or a newline.
  ++pos;  // the single whitespace before the raster
  // P4 rows are padded to whole bytes, so 40 x 150 dots take 5 x 150 = 750 bytes.
  const size_t size = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
  if (file.size() < pos + size) return false;
  bits.assign(file.begin() + static_cast<std::ptrdiff_t>(pos),
              file.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return true;
}

TEST(LabelImage, JbigEntityIsReadBackByJbgtopbm) {
  int probe = 0;
  RunCommand("command -v jbgtopbm >/dev/null 2>&1", probe);
  // An absent tool fails the test instead of skipping it, so the JBIG check can't drop out
  // unnoticed.
  ASSERT_EQ(probe, 0) << "jbgtopbm (package jbigkit-bin) is needed to read the entity back";

  // 37 dots wide (5 bytes a row, the pads must come out clear), 150 rows: two stripes.
  const int32_t width = 37, height = 150, stride = 5;
  // The fixed seed gives the same image on every run. Random bytes also set some of the three pad
  // bits of each row, which is what puts their clearing to the test.
  std::mt19937 random(7);
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
  for (auto& byte : pixels)
    byte = static_cast<uint8_t>(random());
  MemoryBufferHandle memory;
  ASSERT_EQ(RB_Label_DrawImageFromPixels(memory.get(), 3, 4, pixels.data(),
                                         static_cast<int32_t>(pixels.size()), width, height, stride,
                                         1, 0, 2),
            1);
  const std::vector<uint8_t> sent = memory.Bytes();
  // 11 header bytes and a 4-byte length make 15, so more than 15 means that there is an entity;
  // this also guards the indexing below.
  ASSERT_GT(sent.size(), 15u);
  // The width is sent as 0x28 = 40, which is 37 rounded up to whole bytes, and the height as 0x96
  // = 150.
  EXPECT_EQ(ToHex(std::vector<uint8_t>(sent.begin(), sent.begin() + 11)),
            "1A 21 FF 03 00 04 00 28 00 96 00");
  // The length is stored low byte first. The top byte is widened before its shift because a
  // uint8_t promotes to int, and a value of 0x80 or more moved up 24 bits would not fit one.
  const uint32_t length =
      sent[11] | sent[12] << 8 | sent[13] << 16 | static_cast<uint32_t>(sent[14]) << 24;
  // The length counts only the entity, and nothing may follow it.
  ASSERT_EQ(sent.size(), 15u + length);

  TempDir dir;
  WriteWholeFile(dir.File("label.jbg"), std::string(sent.begin() + 15, sent.end()));
  int exitCode = 0;
  const std::string output = RunCommand(
      "jbgtopbm " + dir.File("label.jbg") + " " + dir.File("label.pbm") + " 2>&1", exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  int w = 0, hgt = 0;
  std::vector<uint8_t> bits;
  ASSERT_TRUE(ParsePbm(ReadWholeFile(dir.File("label.pbm")), w, hgt, bits));
  // The entity carries the padded width, so the decoder reports 40 dots rather than 37.
  EXPECT_EQ(w, 40);
  EXPECT_EQ(hgt, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < stride; ++x) {
      const uint8_t mask = x == stride - 1 ? 0xF8 : 0xFF;  // 37 dots: 5 in the last byte
      // A set bit is black in a PBM, with the leftmost dot in the high bit, so the decoded bytes
      // compare with the source directly, without inversion. The assertion stops at the first
      // wrong byte instead of listing up to 750.
      ASSERT_EQ(bits[static_cast<size_t>(y * stride + x)],
                pixels[static_cast<size_t>(y * stride + x)] & mask)
          << "row " << y << " byte " << x;
    }
  }
}

}  // namespace
}  // namespace zorvane::test
