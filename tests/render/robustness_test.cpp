// Broken input: streams cut at every length, random bytes, unknown commands, sizes out of
// range. The renderer must draw what came before the fault, report the fault with its offset,
// and never read outside its input, hang or grow without bound.
#include <gtest/gtest.h>

#include <random>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

// A stream with a command of every kind the library sends.
std::vector<std::uint8_t> EveryKindOfCommand() {
  CommandCapture capture;
  const RB_HANDLE h = capture.handle();
  RB_Pos_SetTextBold(h, 1);
  RB_Pos_PrintText(h, "Text\n");
  RB_Pos_SetMultiByteMode(h);
  RB_Pos_SetMultiByteEncoding(h, 1);
  RB_Pos_PrintTextInUTF8(h, u"\u4e2d\n");
  RB_Pos_SetSingleByteMode(h);
  const std::vector<std::uint8_t> bits(4 * 30, 0x5A);
  for (int compression = 0; compression < 3; ++compression) {
    RB_Pos_PrintRasterImageFromPixels(h, bits.data(), static_cast<std::int32_t>(bits.size()), 32,
                                      30, 4, 1, 0, compression);
  }
  RB_Pos_PrintBarcode_Code128Auto(h, "RB1234");
  RB_Pos_PrintQRCode(h, 0, 2, "qr");
  RB_Pos_PrintQRCodeUseEpsonCmd(h, 3, 1, "epson");
  // Two columns of four rows hold "pdf" at level 1 (three rows would be too few: reported).
  RB_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 2, 4, 2, 3, 1, 0, "pdf");
  RB_Pos_PrintHorizontalLine(h, 0, 100);
  RB_BlackMark_EnableBlackMarkMode(h);
  RB_Settings_Hardware_SetPrintSpeed(h, 100);
  RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 200, 120);
  RB_Page_DrawText(h, 0, 0, "page");
  RB_Page_DrawRasterImageFromPixels(h, 10, 40, bits.data(), static_cast<std::int32_t>(bits.size()),
                                    32, 30, 4, 1, 0);
  RB_Page_DrawBox(h, 50, 50, 40, 40, 2, 1);
  RB_Page_PrintPage(h);
  RB_Page_ExitPageMode(h);
  RB_Pos_FullCutPaper(h);
  RB_Label_PageBegin(h, 0, 0, 300, 100, 0);
  RB_Label_DrawText(h, 0, 0, 24, 0, "label");
  RB_Label_DrawQRCode(h, 100, 0, 0, 1, 2, 0, "lq");
  RB_Label_DrawImageFromPixels(h, 0, 40, bits.data(), static_cast<std::int32_t>(bits.size()), 32,
                               30, 4, 1, 0, 2);
  RB_Label_PagePrint(h, 1);
  return capture.Bytes();
}

TEST(Robustness, TheFullStreamRendersWithoutProblems) {
  std::vector<RenderProblem> problems;
  const auto sheets = Render(EveryKindOfCommand(), &problems);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  EXPECT_EQ(2u, sheets.size());
}

TEST(Robustness, EveryPrefixRendersAndReportsACutCommand) {
  const std::vector<std::uint8_t> stream = EveryKindOfCommand();
  ASSERT_GT(stream.size(), 500u);
  std::size_t cutShort = 0;
  for (std::size_t length = 0; length < stream.size(); ++length) {
    std::vector<std::uint8_t> prefix(stream.begin(), stream.begin() + static_cast<long>(length));
    prefix.shrink_to_fit();  // AddressSanitizer sees any read past the prefix
    std::vector<RenderProblem> problems;
    const auto sheets = Render(prefix, &problems);
    for (const auto& p : problems) {
      ASSERT_LT(p.offset, std::max<std::size_t>(length, 1)) << length;
    }
    for (const auto& s : sheets) {
      ASSERT_EQ(static_cast<std::size_t>(s.width) * s.height, s.dots.size());
    }
    cutShort += !problems.empty();
  }
  // Most cut points fall inside a command (the images and symbols are most of the bytes).
  EXPECT_GT(cutShort, stream.size() / 2);
}

TEST(Robustness, ByteByByteGivesTheSameSheetsAndProblemsAsWhole) {
  std::vector<std::uint8_t> stream = EveryKindOfCommand();
  // Commands reported when complete: a column bit image of an unknown mode, a double QR code
  // with one symbol that cannot be made (more bytes than any QR code holds), an unknown
  // 1D 28 command.
  stream.insert(stream.end(), {0x1B, 0x2A, 0x00, 0x03, 0x00, 0x01, 0x02, 0x03, 0x0A});
  stream.insert(stream.end(), {0x1B, 0x2A, 0x07, 'x'});
  CommandCapture capture;
  const std::string big(7100, 'x');
  RB_Pos_PrintDoubleQRCode(capture.handle(), 2, 0, 1, 3, big.c_str(), 200, 1, 1, "ok");
  const auto qr = capture.Bytes();
  stream.insert(stream.end(), qr.begin(), qr.end());
  stream.insert(stream.end(), {0x1D, 0x28, 0x7E, 0x02, 0x00, 0x01, 0x02, 'E', 'N', 'D', '\n'});
  std::vector<RenderProblem> wholeProblems;
  const auto whole = Render(stream, &wholeProblems);
  ASSERT_EQ(3u, wholeProblems.size()) << Describe(wholeProblems);
  ReceiptRenderer renderer;
  for (std::uint8_t byte : stream)
    renderer.Feed(&byte, 1);
  renderer.Finish();
  const auto pieces = renderer.TakeSheets();
  EXPECT_EQ(Describe(wholeProblems), Describe(renderer.Problems()));
  ASSERT_EQ(whole.size(), pieces.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(whole[i].height, pieces[i].height);
    EXPECT_EQ(whole[i].dots, pieces[i].dots);
  }
}

TEST(Robustness, CutRasterIsReportedAtItsStartAndTheTextBeforeItPrints) {
  std::vector<std::uint8_t> stream = {'O',  'K',  '\n', 0x1D, 0x76, 0x30,
                                      0x00, 0x02, 0x00, 0x10, 0x00};
  stream.resize(stream.size() + 10, 0xFF);  // 10 of the 32 image bytes
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  ASSERT_EQ(1u, problems.size()) << Describe(problems);
  EXPECT_EQ(3u, problems[0].offset);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(32, sheets[0].height);
  EXPECT_EQ(FontGlyph(U'O', 12, 24).dots, Region(sheets[0], 0, 0, 12, 24));
}

TEST(Robustness, UnknownCommandsAreSkippedAndReported) {
  const std::vector<std::uint8_t> stream = {'A', 0x1B, 0x01, 'B', 0x1D, 0xEE, 0x07, 'C', '\n'};
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  ASSERT_EQ(3u, problems.size()) << Describe(problems);
  EXPECT_EQ(1u, problems[0].offset);
  EXPECT_EQ(4u, problems[1].offset);
  EXPECT_EQ(6u, problems[2].offset);
  ASSERT_EQ(1u, sheets.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FontGlyph(static_cast<char32_t>('A' + i), 12, 24).dots,
              Region(sheets[0], 12 * i, 0, 12, 24));
  }
}

TEST(Robustness, HugeDeclaredPayloadIsSkippedByItsLength) {
  // A label image of 8 MiB x 65535... declared with a 32-bit length of 0x7FFFFFFF; then text.
  std::vector<std::uint8_t> stream = {0x1A, 0x21, 0xFF, 0,    0,    0,    0,   0x40,
                                      0,    0x10, 0,    0xFF, 0xFF, 0xFF, 0x7F};
  ReceiptRenderer renderer;
  renderer.Feed(stream.data(), stream.size());
  const std::vector<std::uint8_t> chunk(1 << 20, 'x');
  for (int i = 0; i < 4; ++i)
    renderer.Feed(chunk.data(), chunk.size());  // all skipped
  renderer.Finish();
  EXPECT_TRUE(renderer.TakeSheets().empty());
  ASSERT_EQ(2u, renderer.Problems().size()) << Describe(renderer.Problems());
  EXPECT_NE(std::string::npos, renderer.Problems()[0].what.find("skipped"));
  EXPECT_NE(std::string::npos, renderer.Problems()[1].what.find("cut short"));
}

TEST(Robustness, ImagesWithoutDotsDrawNothing) {
  // A label image 0 dots wide and 5 rows high, a raster strip 0 bytes wide, a JBIG label image
  // of no bytes, stored graphics 0 wide: each is whole and empty.
  const std::vector<std::uint8_t> stream = {
      0x1A, 0x5B, 0x01, 0,    0,    0,    0,    0x20, 0, 0x10, 0,    0,     // label page 32 x 16
      0x1A, 0x21, 0x01, 0,    0,    0,    0,    0,    0, 5,    0,    0, 0,  // plain image 0 x 5
      0x1A, 0x21, 0xFF, 0,    0,    0,    0,    0,    0, 5,    0,    0, 0,
      0,    0,                                      // JBIG image of 0 bytes
      0x1A, 0x4F, 0x01, 0x01,                       // print the label
      0x1D, 0x76, 0x30, 0x00, 0,    0,    9,    0,  // raster strip 0 x 9
      0x1D, 0x28, 0x4C, 0x0A, 0x00, 0x30, 0x70, 0x30, 1, 1,    0x31, 0, 0,
      4,    0,                                    // graphics 0 x 4
      0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32};  // print them
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems, 32);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(16, sheets[0].height);
  EXPECT_EQ(std::vector<std::uint8_t>(32 * 16, 0), sheets[0].dots);
  // The empty JBIG entity and the print of empty graphics are reported.
  EXPECT_EQ(2u, problems.size()) << Describe(problems);
}

TEST(Robustness, SheetsAreCappedInLength) {
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 200; ++i) {
    stream.insert(stream.end(), {0x1B, 0x4A, 0xFF});  // 51000 rows of feed
  }
  stream.insert(stream.end(), {'E', 'N', 'D', '\n'});
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  ASSERT_EQ(1u, sheets.size());
  EXPECT_EQ(32000, sheets[0].height);
  ASSERT_EQ(1u, problems.size()) << Describe(problems);
  EXPECT_NE(std::string::npos, problems[0].what.find("32000"));

  RenderOptions shorter;
  shorter.maxSheetRows = 1000;
  const auto cut = RenderStream(stream.data(), stream.size(), shorter, &problems);
  ASSERT_EQ(1u, cut.size());
  EXPECT_EQ(1000, cut[0].height);
  ASSERT_EQ(1u, problems.size()) << Describe(problems);
  EXPECT_NE(std::string::npos, problems[0].what.find("1000"));
}

TEST(Robustness, RandomBytesRenderWithinBounds) {
  std::mt19937 random(2026);
  // Bytes biased toward command prefixes and their common second bytes, so that most inputs
  // reach the command decoders rather than plain text.
  const std::uint8_t interesting[] = {0x1B, 0x1D, 0x1C, 0x1F, 0x1A, 0x10, 0x12, 0x0A,
                                      0x0C, 0x18, 0x28, 0x76, 0x6B, 0x30, 0x4A, 0x50,
                                      0x21, 0x57, 0x4C, 0x38, 0x00, 0xFF, 0x01, 0x02};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> stream(random() % 3000);
    for (auto& b : stream) {
      b = random() % 2 ? interesting[random() % sizeof interesting]
                       : static_cast<std::uint8_t>(random());
    }
    stream.shrink_to_fit();
    ReceiptRenderer renderer(RenderOptions{round % 2 ? 384 : 576, "", 4000});
    std::size_t at = 0;
    while (at < stream.size()) {  // in random pieces, as a port delivers them
      const std::size_t piece = std::min<std::size_t>(stream.size() - at, 1 + random() % 700);
      renderer.Feed(stream.data() + at, piece);
      at += piece;
    }
    renderer.Finish();
    for (const auto& s : renderer.TakeSheets()) {
      ASSERT_EQ(round % 2 ? 384 : 576, s.width);
      ASSERT_LE(s.height, 4000);
      ASSERT_EQ(static_cast<std::size_t>(s.width) * s.height, s.dots.size());
    }
    ASSERT_LE(renderer.Problems().size(), 201u);
  }
}

// ---- hostile streams: bounded work and memory whatever the headers claim ----------------------

// 30 bytes: a JBIG strip (1F 28 4A) whose entity is 64 dots wide and claims 2^32 - 1 rows in
// one stripe, which its only data, an end-of-stripe marker, closes at once. The decoder then
// makes every row of the stripe, endlessly unless it is stopped.
std::vector<std::uint8_t> EndlessJbigStrip() {
  return {0x1F, 0x28, 0x4A, 25,   0, 0, 0, 24,  // command, length, strip header
          0,    0,    1,    0,                  // DL, D, P, reserved
          0,    0,    0,    64,                 // width
          0xFF, 0xFF, 0xFF, 0xFF,               // height: 2^32 - 1 rows
          0xFF, 0xFF, 0xFF, 0xFF,               // rows per stripe: all of them
          0,    0,    0,    0x08,               // MX, MY, order, options (TPBON)
          0xFF, 0x02};                          // SDNORM: the stripe ends
}

TEST(Robustness, AJbigEntityClaimingEndlessRowsStopsWhereTheSheetEnds) {
  const std::vector<std::uint8_t> stream = EndlessJbigStrip();
  ASSERT_EQ(30u, stream.size());
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  ASSERT_EQ(sheets.size(), 1u) << Describe(problems);
  EXPECT_EQ(sheets[0].height, 32000);  // the rows a sheet holds, then the decoder stops
  bool cut = false;
  for (const auto& problem : problems)
    cut = cut || problem.what.find("cut to") != std::string::npos;
  EXPECT_TRUE(cut) << Describe(problems);
}

// (1A 5B 00 <0, 0, 576, 32000> 00 1A 4F 00 00) x count: labels of the tallest sheet.
std::vector<std::uint8_t> TallLabels(int count) {
  const std::vector<std::uint8_t> label = {0x1A, 0x5B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
                                           0x02, 0x00, 0x7D, 0x00, 0x1A, 0x4F, 0x00, 0x00};
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < count; ++i)
    stream.insert(stream.end(), label.begin(), label.end());
  return stream;
}

TEST(Robustness, EachSheetLeavesTheRendererTheMomentItEnds) {
  const std::vector<std::uint8_t> stream = TallLabels(25);
  int delivered = 0;
  int deliveredBeforeFinish = 0;
  RenderOptions options;
  options.onSheet = [&](Bitmap sheet) {
    EXPECT_EQ(576, sheet.width);
    EXPECT_EQ(32000, sheet.height);
    ++delivered;
  };
  ReceiptRenderer renderer(options);
  for (std::size_t at = 0; at < stream.size(); at += 16) {
    renderer.Feed(stream.data() + at, 16);
    // Nothing is held back: label i is out as soon as its print command is in.
    EXPECT_EQ(static_cast<int>(at / 16) + 1, delivered);
    EXPECT_TRUE(renderer.TakeSheets().empty());
  }
  deliveredBeforeFinish = delivered;
  renderer.Finish();
  EXPECT_EQ(25, deliveredBeforeFinish);
  EXPECT_EQ(25, delivered);
  EXPECT_TRUE(renderer.Problems().empty()) << Describe(renderer.Problems());
}

// One double QR command (1F 51) of 255 version-40 symbols with 16-dot modules, all at dot 0:
// 1789 bytes that used to hold 255 symbols of 2832 x 2832 dots at once. The first eight are
// drawn, each only as far as the paper reaches, and the rest are reported.
TEST(Robustness, ADoubleQrCommandOfManyLargeSymbolsDrawsOnlyWhatShows) {
  std::vector<std::uint8_t> stream = {0x1F, 0x51, 255, 16};
  for (int i = 0; i < 255; ++i)
    stream.insert(stream.end(), {0, 0, 0, 1, 0, 40, static_cast<std::uint8_t>('a' + i % 26)});
  ASSERT_EQ(1789u, stream.size());
  std::vector<RenderProblem> problems;
  const auto sheets = Render(stream, &problems);
  ASSERT_EQ(1u, sheets.size()) << Describe(problems);
  EXPECT_EQ(576, sheets[0].width);
  EXPECT_EQ(177 * 16, sheets[0].height);
  ASSERT_EQ(1u, problems.size()) << Describe(problems);
  EXPECT_NE(std::string::npos, problems[0].what.find("255 symbols: only the first 8 drawn"));
  // The symbols' finder pattern: seven dark modules of 16 dots, then the light separator.
  EXPECT_EQ(std::vector<std::uint8_t>(7 * 16, 1), Region(sheets[0], 0, 0, 7 * 16, 1));
  EXPECT_EQ(0, sheets[0].At(7 * 16, 0));
}

}  // namespace
}  // namespace zvrender::test
