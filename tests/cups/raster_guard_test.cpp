// The raster filter's guard against hostile page headers: streams libcups wrote (every form it
// writes, pages with repeated and blank rows, several pages) pass whole in pieces of any size,
// so that it follows the layout exactly; a refused header is stopped just before its last
// byte, on the first page or a later one, whatever the pieces.
#include <cups/raster.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "RasterGuard.h"
#include "cups/CupsTestSupport.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {
namespace {

using zorvane::cups::RasterGuard;

ssize_t Append(void* context, unsigned char* buffer, size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), length);
  return static_cast<ssize_t>(length);
}

// A page: a barcode, blank runs and a ramp (rows that repeat and rows that do not).
GreyPage Page(int width) {
  GreyPage page;
  page.width = width;
  page.Blank(10);
  page.Code128("ZV-GUARD-1", 2, 40);
  page.Blank(300);  // more than one repeat count covers
  page.Ramp(30);
  return page;
}

// The pages as libcups writes them in `mode`, with `bits` a pixel.
std::string Stream(cups_mode_t mode, const std::vector<GreyPage>& pages, unsigned bits) {
  std::string out;
  cups_raster_t* raster = cupsRasterOpenIO(Append, &out, mode);
  if (raster == nullptr) return {};
  for (const GreyPage& page : pages) {
    cups_page_header2_t header;
    std::memset(&header, 0, sizeof header);
    header.cupsWidth = static_cast<unsigned>(page.width);
    header.cupsHeight = static_cast<unsigned>(page.rows.size());
    header.cupsBitsPerColor = header.cupsBitsPerPixel = bits;
    header.cupsBytesPerLine = (header.cupsWidth * bits + 7) / 8;
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsColorSpace = bits == 1 ? CUPS_CSPACE_K : CUPS_CSPACE_SW;
    header.cupsNumColors = 1;
    header.HWResolution[0] = header.HWResolution[1] = 203;
    if (!cupsRasterWriteHeader2(raster, &header)) return {};
    std::vector<uint8_t> row(header.cupsBytesPerLine);
    for (const auto& grey : page.rows) {
      std::fill(row.begin(), row.end(), 0);
      for (size_t x = 0; x < grey.size(); ++x) {
        if (bits == 8)
          row[x] = grey[x];
        else if (grey[x] < 128)
          row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      if (cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine) !=
          header.cupsBytesPerLine)
        return {};
    }
  }
  cupsRasterClose(raster);
  return out;
}

// Feeds `stream` to the guard in pieces of `piece` bytes; the bytes it let through.
size_t Passed(RasterGuard& guard, const std::string& stream, size_t piece) {
  size_t passed = 0;
  for (size_t at = 0; at < stream.size(); at += piece) {
    const size_t length = std::min(piece, stream.size() - at);
    const size_t n = guard.Pass(reinterpret_cast<const uint8_t*>(stream.data()) + at, length);
    passed += n;
    if (n < length) break;
  }
  return passed;
}

const size_t kPieces[] = {1, 3, 1000, 65536, 1u << 30};

struct Form {
  const char* name;
  cups_mode_t mode;
};
const Form kForms[] = {
    {"version 3 (plain rows)", CUPS_RASTER_WRITE},
    {"version 2 (compressed rows)", CUPS_RASTER_WRITE_COMPRESSED},
    {"PWG raster (compressed, big-endian)", CUPS_RASTER_WRITE_PWG},
};

TEST(RasterGuardTest, StreamsLibcupsWritesPassWholeInAnyPieces) {
  for (const Form& form : kForms) {
    for (unsigned bits : {1u, 8u}) {
      const std::string stream = Stream(form.mode, {Page(384), Page(576), Page(8)}, bits);
      ASSERT_FALSE(stream.empty()) << form.name;
      for (size_t piece : kPieces) {
        SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(bits) + " bits, pieces of " +
                     std::to_string(piece));
        RasterGuard guard;
        EXPECT_EQ(Passed(guard, stream, piece), stream.size()) << guard.Error();
        EXPECT_FALSE(guard.Failed()) << guard.Error();
        EXPECT_EQ(guard.Pages(), 3u);
      }
    }
  }
}

// Writes `value` at `at` in the stream's byte order.
void Patch(std::string& stream, size_t at, uint32_t value, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    stream[at + static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
  }
}

TEST(RasterGuardTest, ARefusedHeaderStopsJustBeforeItsLastByte) {
  const size_t headerBytes = sizeof(cups_page_header2_t);
  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
    const char* says;
  } const cases[] = {
      {"2^31 - 1 dots wide", offsetof(cups_page_header2_t, cupsWidth), 0x7FFFFFFF, "dots wide"},
      {"bytes per line 0x7FFFFFFF", offsetof(cups_page_header2_t, cupsBytesPerLine), 0x7FFFFFFF,
       "bytes a line"},
      {"2^31 rows", offsetof(cups_page_header2_t, cupsHeight), 0x80000000u, "rows long"},
      {"24 bits a pixel", offsetof(cups_page_header2_t, cupsBitsPerPixel), 24, "bits a pixel"},
  };
  for (const Form& form : kForms) {
    const bool bigEndian = form.mode == CUPS_RASTER_WRITE_PWG;
    const std::string one = Stream(form.mode, {Page(384)}, 8);
    const std::string two = Stream(form.mode, {Page(384), Page(384)}, 8);
    ASSERT_FALSE(one.empty());
    const size_t firstPage = one.size() - 4;  // the sync word, then the first page
    for (const Case& c : cases) {
      for (size_t page : {0u, 1u}) {
        std::string stream = two;
        const size_t header = 4 + page * firstPage;
        Patch(stream, header + c.field, c.value, bigEndian);
        // A consistent bytes per line for a huge width, as a hostile stream would have it.
        if (c.field == offsetof(cups_page_header2_t, cupsWidth)) {
          Patch(stream, header + offsetof(cups_page_header2_t, cupsBytesPerLine), c.value,
                bigEndian);
        }
        for (size_t piece : kPieces) {
          SCOPED_TRACE(std::string(form.name) + ": " + c.what + " on page " +
                       std::to_string(page + 1) + ", pieces of " + std::to_string(piece));
          RasterGuard guard;
          EXPECT_EQ(Passed(guard, stream, piece), header + headerBytes - 1);
          EXPECT_TRUE(guard.Failed());
          EXPECT_NE(guard.Error().find(c.says), std::string::npos) << guard.Error();
          EXPECT_EQ(guard.Pass(reinterpret_cast<const uint8_t*>("x"), 1), 0u) << "it let more by";
        }
      }
    }
  }
}

TEST(RasterGuardTest, TighterLimitsAndOtherStreamsAreRefused) {
  const std::string stream = Stream(CUPS_RASTER_WRITE_COMPRESSED, {Page(384)}, 8);
  RasterGuard narrow(256, 1000);
  EXPECT_EQ(Passed(narrow, stream, 4096), 4 + sizeof(cups_page_header2_t) - 1);
  EXPECT_NE(narrow.Error().find("at most 256 x 1000"), std::string::npos) << narrow.Error();

  for (const std::string& other : {std::string("%PDF-1.4"), std::string("UNIRAST\0", 8)}) {
    RasterGuard guard;
    EXPECT_EQ(Passed(guard, other, 1), 3u) << other;
    EXPECT_TRUE(guard.Failed());
  }
}

// The filter reads through the guard: a compressed stream whose header claims 2^31 - 1 dots
// is refused with the guard's reason before libcups allocates its row buffers. Under the
// sanitizers, allocations over 64 MiB fail in the filter, so a libcups that got the header
// would fail to allocate and the filter would find no page instead.
TEST(RasterGuardTest, TheFilterRefusesAHugeHeaderBeforeLibcupsAllocates) {
  std::string stream = Stream(CUPS_RASTER_WRITE_COMPRESSED, {Page(384)}, 8);
  ASSERT_FALSE(stream.empty());
  for (size_t field : {offsetof(cups_page_header2_t, cupsWidth),
                       offsetof(cups_page_header2_t, cupsBytesPerLine)}) {
    Patch(stream, 4 + field, 0x7FFFFFFF, false);
  }
  TempDir dir;
  const std::string path = dir.File("huge.ras");
  WriteWholeFile(path, stream);
  const ProgramResult run = RunProgram(
      {ZV_FILTER_PATH, "1", "user", "title", "1", "", path},
      {"ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=64"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("ERROR: a page 2147483647 dots wide"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zorvane::test::cups
