// The receipt renderer on arbitrary bytes, delivered in pieces whose sizes come from the
// input: it must finish without a fault, and every sheet must be of the paper's width, at most
// the sheet limit long and hold exactly width x height dots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ReceiptRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 20)) return 0;
  const size_t piece = 1 + data[0] % 64 * 37;  // 1 to 2332 bytes per Feed
  const int width = data[1] & 1 ? 384 : 576;
  data += 2;
  size -= 2;
  // A short sheet limit keeps each run fast; the limit's code path is the same at any value.
  zvrender::ReceiptRenderer renderer(zvrender::RenderOptions{width, "", 2000});
  for (size_t at = 0; at < size; at += piece) {
    renderer.Feed(data + at, size - at < piece ? size - at : piece);
  }
  renderer.Finish();
  for (const auto& sheet : renderer.TakeSheets()) {
    if (sheet.width != width || sheet.height <= 0 || sheet.height > 2000) std::abort();
    if (sheet.dots.size() != static_cast<size_t>(sheet.width) * sheet.height) std::abort();
  }
  if (renderer.Problems().size() > 201) std::abort();
  return 0;
}
