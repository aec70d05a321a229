#include "RasterForms.h"

extern "C" {
#include <jbig85.h>
}

#include <algorithm>

#include "Canvas.h"

namespace zvrender {
namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The decoded data one entity may make, whatever its header claims: rows of a wide entity
// count more than rows of a narrow one.
constexpr std::size_t kMaxDecodedBytes = std::size_t{16} << 20;

struct LineSink {
  Bitmap* image;
  unsigned long maxRows;
  bool full = false;  // a row past maxRows came: decoding stops there
};

int StoreLine(const jbg85_dec_state*, unsigned char* start, std::size_t length, unsigned long y,
              void* file) {
  auto* sink = static_cast<LineSink*>(file);
  Bitmap* image = sink->image;
  if (y >= sink->maxRows) {
    // Returning non-zero interrupts the decoder; it would otherwise go on through every row
    // the header declares (up to 2^32 - 1 of them) even after the data has ended.
    sink->full = true;
    return 1;
  }
  if (y >= static_cast<unsigned long>(image->height)) {  // rows grow as they arrive
    image->height = static_cast<int>(y) + 1;
    image->dots.resize(static_cast<std::size_t>(image->height) * image->width, 0);
  }
  std::uint8_t* row = &image->dots[static_cast<std::size_t>(y) * image->width];
  const std::size_t dots = std::min(static_cast<std::size_t>(image->width), length * 8);
  for (std::size_t x = 0; x < dots; ++x)
    row[x] = (start[x / 8] >> (7 - x % 8)) & 1;
  return 0;
}

}  // namespace

bool DecodeRunLengthRow(const std::uint8_t* payload, std::size_t size,
                        std::vector<std::uint8_t>* row, std::string* problem) {
  row->clear();
  if (size == 0) {
    *problem = "run-length row without a payload";
    return false;
  }
  const std::size_t pairsLength = payload[0];
  if (pairsLength == 0) {
    row->assign(payload + 1, payload + size);
    return true;
  }
  if (pairsLength % 2 != 0 || pairsLength != size - 1) {
    *problem = "run-length row whose pair count does not match its length";
    return false;
  }
  for (std::size_t i = 1; i + 1 < size; i += 2)
    row->insert(row->end(), payload[i + 1], payload[i]);
  return true;
}

bool DecodeJbigEntity(const std::uint8_t* data, std::size_t size, int maxWidth, int keepWidth,
                      int maxRows, Bitmap* image, std::string* problem) {
  *image = Bitmap{};
  if (size < 20) {
    *problem = "JBIG entity shorter than its 20-byte header";
    return false;
  }
  const std::uint32_t width = BigEndian32(data + 4);
  const std::uint32_t height = BigEndian32(data + 8);
  if (width == 0 || width > static_cast<std::uint32_t>(maxWidth)) {
    *problem = "JBIG image width " + std::to_string(width) + " out of range";
    return false;
  }
  *image = MakeBitmap(std::min(static_cast<int>(width), keepWidth), 0);
  const std::size_t bytesPerLine = (width + 7) / 8;
  std::vector<unsigned char> lines(bytesPerLine * 3);
  std::vector<unsigned char> input(data, data + size);
  // Rows beyond what a sheet holds, or beyond the work one entity may cost, are not decoded.
  const auto rowLimit = static_cast<unsigned long>(std::max<std::size_t>(
      1,
      std::min<std::size_t>(static_cast<std::size_t>(maxRows), kMaxDecodedBytes / bytesPerLine)));
  LineSink sink{image, rowLimit};
  jbg85_dec_state decoder;
  jbg85_dec_init(&decoder, lines.data(), lines.size(), StoreLine, &sink);
  std::size_t offset = 0;
  int result = JBG_EAGAIN;
  while (offset < input.size() && !sink.full) {
    std::size_t used = 0;
    result = jbg85_dec_in(&decoder, input.data() + offset, input.size() - offset, &used);
    offset += used;
    if (result != JBG_EOK_INTR) break;
  }
  if (!sink.full && result == JBG_EAGAIN) result = jbg85_dec_end(&decoder);
  if (sink.full || height > rowLimit) {
    *problem =
        "JBIG image of " + std::to_string(height) + " rows cut to " + std::to_string(rowLimit);
    return false;
  }
  if (result != JBG_EOK) {
    *problem = std::string("JBIG entity does not decode: ") + jbg85_strerror(result);
    return false;
  }
  return true;
}

}  // namespace zvrender
