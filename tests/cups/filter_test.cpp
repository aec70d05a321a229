// rastertozorvane run as CUPS runs it, on raster streams made here: every raster form, the cut,
// the drawer, feeds for blank runs, the blank tail, density and speed; the symbols on the page
// read back from the rendered commands; broken input refused with an ERROR line.
#include <cups/raster.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <string>
#include <vector>

#include "cups/CupsTestSupport.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {
namespace {

// Both payloads are drawn by Receipt and spelled out again by Expected, so changing one here
// changes the page and the expectation together.
const char kCode128[] = "ZV-128-0042";
const char kQr[] = "https://zorvane.example/r/7";

// Rows are stacked from the top: 16 blank, the barcode, 60 blank, the QR code, 300 blank.
// BlankRunsAreFedAndTheHeadAndTailAreDropped repeats the 16, 60 and 300 in its sums, so change
// them together.
GreyPage Receipt(int width = 384) {
  GreyPage page;
  page.width = width;
  page.Blank(16);
  page.Code128(kCode128, 2, 80);
  page.Blank(60);  // a gap fed, not sent
  page.Qr(kQr, 6);
  page.Blank(300);  // the blank tail
  return page;
}

// The five arguments are job, user, title, copies and options. With no file name after them, the
// filter reads the raster from standard input. A failed WriteRaster returns an empty result
// without running anything.
ProgramResult Filter(const std::vector<GreyPage>& pages, const RasterSettings& settings,
                     TempDir& dir) {
  const std::string path = dir.File("job.ras");
  if (!WriteRaster(path, pages, settings)) return {};
  return RunProgram({ZV_FILTER_PATH, "1", "user", "title", "1", ""}, {}, path);
}

// The order is the order down the page, barcode first. Tests compare the whole list, so a missing,
// extra or swapped symbol fails.
std::vector<std::string> Expected() {
  return {std::string("CODE-128:") + kCode128, std::string("QR-Code:") + kQr};
}

struct FormCase {
  unsigned compression;
  const char* form;
};

TEST(RasterFilterTest, EveryFormPrintsTheSymbols) {
  // Compression 0 leaves the choice to the filter, which is expected to take the same form as 3.
  const FormCase cases[] = {{0, "jbig"}, {1, "plain"}, {2, "run-length"}, {3, "jbig"}};
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.form);
    TempDir dir;
    RasterSettings settings;
    settings.compression = c.compression;
    const ProgramResult run = Filter({Receipt()}, settings, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto commands = SplitCommands(run.out);
    const std::string outline = Outline(commands);
    // Reset, the barcode band, a feed over the gap, the QR band, then the default end: three
    // lines fed and a full cut. The blank head and tail are not fed.
    const std::string band = std::string(c.form);
    EXPECT_EQ(outline.find("unknown"), std::string::npos) << outline;
    // rfind with position 0 can match only at the start, so this asks whether the outline begins
    // with the reset and the band.
    EXPECT_EQ(outline.rfind("reset " + band, 0), 0u) << outline;
    EXPECT_NE(outline.find(" feed-dots "), std::string::npos) << outline;
    EXPECT_NE(outline.find(band), std::string::npos) << outline;
    // The two forms not asked for must be absent, so a job that mixes forms fails even when its
    // symbols still read.
    for (const char* other : {"plain", "run-length", "jbig"}) {
      if (band != other) {
        EXPECT_EQ(outline.find(other), std::string::npos) << outline;
      }
    }
    // Guards the size() - 2 index below, which would wrap round on a shorter list.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2].name, "feed-lines");
    EXPECT_EQ(commands[commands.size() - 2].value, 3);
    EXPECT_EQ(commands.back().name, "full-cut");
    EXPECT_EQ(SymbolsInStream(run.out, 384), Expected());
  }
}

TEST(RasterFilterTest, BlankRunsAreFedAndTheHeadAndTailAreDropped) {
  TempDir dir;
  const ProgramResult run = Filter({Receipt()}, {}, dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Values are summed rather than commands counted, so the result does not depend on how many
  // bands or feeds the rows are split into.
  int fed = 0, printed = 0;
  for (const Command& command : SplitCommands(run.out)) {
    if (command.name == "feed-dots") fed += command.value;
    if (command.name == "jbig") printed += command.value;
  }
  // The 16 blank rows at the top are dropped like the tail; the 60-row gap plus the QR code's
  // quiet zones are fed.
  EXPECT_EQ(fed, 60 + 24);
  const GreyPage page = Receipt();
  // The QR code's quiet zone is 4 modules of 6 dots, 24 rows on each side. The upper 24 join the
  // 60-row gap and are fed, 84 in all; the lower 24 join the 300-row tail and are dropped, hence
  // the last term.
  EXPECT_EQ(printed, static_cast<int>(page.rows.size()) - 16 - fed - 300 - 24);
}

TEST(RasterFilterTest, TheFormsShrinkTheStream) {
  std::vector<size_t> sizes;
  // The order matters: sizes[0] is plain, sizes[1] run-length and sizes[2] jbig, and each must be
  // strictly smaller than the one before.
  for (unsigned compression : {1u, 2u, 3u}) {
    TempDir dir;
    RasterSettings settings;
    settings.compression = compression;
    const ProgramResult run = Filter({Receipt(576)}, settings, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    sizes.push_back(run.out.size());
  }
  EXPECT_LT(sizes[1], sizes[0]);
  EXPECT_LT(sizes[2], sizes[1]);
}

// The four numbers go into settings.integers[0] to [3] in this order. In the rows below, cut 1
// gives no cut, 2 a full one and 3 a partial one; drawer 2 opens it before printing and 3 after.
struct EndCase {
  unsigned cut, cutAfter, drawer, feed;
  int pages;
  const char* begin;  // the outline's start
  const char* end;    // the outline's end
};

TEST(RasterFilterTest, CutsDrawerAndFeedAsTheQueueAsks) {
  // In the first row the bands of both pages fold into jbig*2: no feed comes between them, because
  // the blank tail of one page and the blank head of the next are dropped. Cut after 1, in the
  // second row, ends each page with its own feed and cut.
  const EndCase cases[] = {
      {0, 0, 0, 0, 2, "reset jbig", "jbig*2 feed-lines full-cut"},
      {2, 1, 0, 0, 2, "reset jbig", "jbig feed-lines full-cut jbig feed-lines full-cut"},
      {3, 2, 0, 6, 1, "reset jbig", "jbig feed-lines partial-cut"},
      {1, 2, 0, 1, 1, "reset jbig", "jbig"},
      {1, 2, 0, 9, 1, "reset jbig", "jbig feed-lines"},
      {2, 2, 2, 0, 1, "reset drawer jbig", "feed-lines full-cut"},
      {2, 2, 3, 0, 1, "reset jbig", "feed-lines full-cut drawer"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE("cut " + std::to_string(c.cut) + " after " + std::to_string(c.cutAfter) +
                 " drawer " + std::to_string(c.drawer) + " feed " + std::to_string(c.feed));
    TempDir dir;
    RasterSettings settings;
    settings.integers[0] = c.cut;
    settings.integers[1] = c.cutAfter;
    settings.integers[2] = c.drawer;
    settings.integers[3] = c.feed;
    GreyPage page;
    page.Blank(10);
    page.Qr(kQr, 6);
    const ProgramResult run = Filter(std::vector<GreyPage>(c.pages, page), settings, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto commands = SplitCommands(run.out);
    const std::string outline = Outline(commands);
    EXPECT_EQ(outline.rfind(c.begin, 0), 0u) << outline;
    const std::string end = c.end;
    // Without this, a short outline would make the subtraction below wrap and substr throw.
    ASSERT_GE(outline.size(), end.size()) << outline;
    EXPECT_EQ(outline.substr(outline.size() - end.size()), end) << outline;
    for (const Command& command : commands) {
      if (command.name == "feed-lines") {
        // Feed is stored one higher than the lines wanted, which leaves 0 to mean the default of
        // 3: 6 feeds 5 lines and 9 feeds 8. Feed 1 means no lines, and its row expects no feed
        // command at all.
        EXPECT_EQ(command.value, c.feed == 0 ? 3 : int(c.feed) - 1);
      }
    }
  }
}

TEST(RasterFilterTest, DensityAndSpeedGoFirst) {
  TempDir dir;
  RasterSettings settings;
  // Density is stored one higher than the value sent, so 5 becomes 4; speed goes through
  // unchanged, 80 as 80.
  settings.integers[4] = 5;
  settings.integers[5] = 80;
  GreyPage page;
  page.Qr(kQr, 4);
  const ProgramResult run = Filter({page}, settings, dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto commands = SplitCommands(run.out);
  // Index 0 is left to the reset, so the two settings must come straight after it and before any
  // band.
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[1].name, "density");
  EXPECT_EQ(commands[1].value, 4);
  EXPECT_EQ(commands[2].name, "speed-settings");
  EXPECT_EQ(commands[2].value, 80);
}

TEST(RasterFilterTest, BlackBitsAndBlackLevelsPrintLikeGrey) {
  // Colour space 0 is white-based, where the highest value is white, and 3 is black-based, where
  // it is black. A filter that ignored the difference would print a negative.
  struct Layout {
    int colorSpace, bits;
  } layouts[] = {{0, 8}, {3, 8}, {3, 1}, {0, 1}};
  std::vector<std::string> streams;
  for (const Layout& layout : layouts) {
    TempDir dir;
    RasterSettings settings;
    settings.colorSpace = layout.colorSpace;
    settings.bitsPerPixel = layout.bits;
    const ProgramResult run = Filter({Receipt()}, settings, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(SymbolsInStream(run.out, 384), Expected());
    streams.push_back(run.out);
  }
  // Pure black and white survive the diffusion unchanged: one stream for all four layouts.
  for (const std::string& stream : streams)
    EXPECT_TRUE(stream == streams.front());
}

TEST(RasterFilterTest, GreyGoesThroughTheDiffusion) {
  TempDir dir;
  GreyPage page;
  page.Ramp(64);
  RasterSettings settings;
  // The plain form carries its dots unpacked, so the test can count them straight from the output
  // bytes.
  settings.compression = 1;
  const ProgramResult run = Filter({page}, settings, dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Half-tones: neither all black nor all white, more ink on the dark (left) side.
  const auto commands = SplitCommands(run.out);
  ASSERT_EQ(Outline(commands), "reset plain*3 feed-lines full-cut");
  // The raster command is 3 bytes of code, 1 of mode and 4 of width and height, so the dots start
  // 8 bytes after its beginning.
  const size_t data = run.out.find("\x1d\x76\x30", 0) + 8;
  int left = 0, right = 0;
  for (int row = 0; row < 24; ++row) {
    for (int b = 0; b < 48; ++b) {
      // A row of 384 dots is 48 bytes, the first 24 being the left half. The cast keeps a negative
      // char from being sign-extended, which would add 24 ones to the count.
      const int ones = __builtin_popcount(static_cast<uint8_t>(run.out[data + row * 48 + b]));
      (b < 24 ? left : right) += ones;
    }
  }
  EXPECT_GT(left, right);
  EXPECT_GT(right, 0);
  // 24 rows of 24 bytes of 8 dots is 4608, a left half that is solid black.
  EXPECT_LT(left, 24 * 24 * 8);
}

// The input holds the complete bytes of the file to be refused; what only names the case in a
// failure.
struct BadCase {
  const char* what;
  std::string input;
};

TEST(RasterFilterTest, BrokenInputIsRefused) {
  TempDir dir;
  // A real page, then cut short in its rows.
  const std::string whole = dir.File("whole.ras");
  ASSERT_TRUE(WriteRaster(whole, {Receipt()}, {}));
  const std::string bytes = ReadWholeFile(whole);
  RasterSettings colour;
  colour.bitsPerPixel = 24;
  const std::string rgb = dir.File("rgb.ras");
  // Two blank rows are enough, as this file is to be refused for its 24 bits a pixel, not for its
  // rows.
  GreyPage small;
  small.Blank(2);
  WriteRaster(rgb, {small}, colour);
  // The same page with one header field made a lie (the stream is uncompressed version 3: the
  // header follows the 4-byte sync word as the structure lies in memory).
  const auto patched = [&bytes](size_t offset, uint32_t value) {
    // Works on a copy, so each case carries one lie and the others still start from the good
    // stream.
    std::string changed = bytes;
    std::memcpy(&changed[4 + offset], &value, sizeof value);
    return changed;
  };
  // At one byte a pixel, 384 is the only right number of bytes per line, so the cases try 383 and
  // 392.
  const uint32_t width = static_cast<uint32_t>(Receipt().width);
  // Two pages, cut inside the second page's header.
  const std::string two = dir.File("two.ras");
  ASSERT_TRUE(WriteRaster(two, {Receipt(), Receipt()}, {}));
  // Uncompressed pages of equal size take equal space, so bytes.size() is where the second header
  // begins, and 900 bytes more end partway through its 1796. Likewise, 1800 bytes are the sync
  // word and one whole header, with no rows.
  const std::string twoBytes = ReadWholeFile(two);
  const BadCase cases[] = {
      {"empty", ""},
      {"cut in the second header", twoBytes.substr(0, bytes.size() + 900)},
      {"a byte after the last page", bytes + std::string(1, '\0')},
      {"bytes per line 0x7FFFFFFF",
       patched(offsetof(cups_page_header2_t, cupsBytesPerLine), 0x7FFFFFFF)},
      {"bytes per line below the width",
       patched(offsetof(cups_page_header2_t, cupsBytesPerLine), width - 1)},
      {"bytes per line above the width",
       patched(offsetof(cups_page_header2_t, cupsBytesPerLine), width + 8)},
      {"2^31 rows", patched(offsetof(cups_page_header2_t, cupsHeight), 0x7FFFFFFF)},
      {"width 0", patched(offsetof(cups_page_header2_t, cupsWidth), 0)},
      {"not raster", "%PDF-1.4 not a raster stream"},
      {"cut short", bytes.substr(0, bytes.size() / 2)},
      {"header only", bytes.substr(0, 1800)},
      {"24 bits", ReadWholeFile(rgb)},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("bad.ras");
    WriteWholeFile(path, c.input);
    const ProgramResult run = RunProgram({ZV_FILTER_PATH, "1", "user", "title", "1", "", path});
    // The code must be exactly 1 and come with the message; another failure code does not count as
    // a refusal.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("ERROR: "), std::string::npos) << run.err;
  }
  // Too few arguments are refused with the usage text before any raster is involved.
  const ProgramResult usage = RunProgram({ZV_FILTER_PATH, "1"});
  EXPECT_EQ(usage.exitCode, 1);
  EXPECT_NE(usage.err.find("Usage:"), std::string::npos);
}

TEST(RasterFilterTest, ReadsAFileArgumentLikeStandardInput) {
  TempDir dir;
  const std::string path = dir.File("job.ras");
  ASSERT_TRUE(WriteRaster(path, {Receipt()}, {}));
  const ProgramResult fromStdin = RunProgram({ZV_FILTER_PATH, "1", "u", "t", "1", ""}, {}, path);
  const ProgramResult fromFile = RunProgram({ZV_FILTER_PATH, "1", "u", "t", "1", "", path});
  ASSERT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  // Compared inside EXPECT_TRUE so that a mismatch does not dump two binary streams into the test
  // log.
  EXPECT_TRUE(fromStdin.out == fromFile.out);
  // CUPS reads this line from standard error for page accounting: page 1, one copy.
  EXPECT_NE(fromFile.err.find("PAGE: 1 1"), std::string::npos) << fromFile.err;
}

}  // namespace
}  // namespace zorvane::test::cups
