// Raw bytes as a CUPS raster stream, through the filter rastertozorvane's own reading path
// (FilterRaster): libcups parses the stream (sync word, headers of every version, plain or
// compressed rows) through the filter's read callback, whose RasterGuard checks each page
// header before libcups takes it, and the pages go to the raster-job core, the printer's bytes
// counted instead of written. The guard's limits here (1024 x 96 dots) keep a run fast; the
// code paths are those of any size. A header the guard let through that made libcups allocate
// much would show as libFuzzer's malloc limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RasterFilter.h"
#include "RasterGuard.h"

using namespace zorvane::cups;

namespace {

constexpr unsigned kWidest = 1024;
constexpr unsigned kTallest = 96;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  size_t at = 0;
  // Pieces of varying size, as a pipe delivers them: the guard must not depend on them.
  const size_t piece = size > 0 ? 1 + data[0] % 61 : 1;
  const ByteSource source = [&](uint8_t* buffer, size_t length) -> ssize_t {
    const size_t n = std::min({length, size - at, piece});
    std::memcpy(buffer, data + at, n);
    at += n;
    return static_cast<ssize_t>(n);
  };
  size_t written = 0;
  RasterGuard guard(kWidest, kTallest);
  FilterOutcome outcome;
  const bool filtered = FilterRaster(
      source,
      [&written](const uint8_t*, size_t n) {
        written += n;
        return true;
      },
      guard, outcome, nullptr);
  // A refusal always says why; a success printed no more rows than its pages hold.
  if (filtered != outcome.error.empty()) std::abort();
  if (outcome.printedRows > static_cast<uint64_t>(outcome.pages) * kTallest) std::abort();
  if (filtered && (outcome.pages == 0 || written == 0)) std::abort();
  return 0;
}
