// Rendering one 576-dot receipt of 2000 rows: text lines, a raster image in plain strips and
// a QR code, fed to the renderer as the captured command stream. Reports the time per receipt.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ReceiptRenderer.h"
#include "zorvane/zorvane.h"

namespace {

constexpr int kRows = 2000;

std::vector<std::uint8_t> Capture(RB_HANDLE h) {
  const std::uint8_t* data = RB_Port_GetMemoryBufferDataPointer(h);
  return std::vector<std::uint8_t>(data, data + RB_Port_GetMemoryBufferDataLength(h));
}

// The receipt's commands, with a final feed that brings the sheet to exactly kRows rows.
std::vector<std::uint8_t> Receipt() {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(8 << 20);
  RB_Pos_SetAlignment(h, 1);
  RB_Pos_SetTextScale(h, 1, 1);
  RB_Pos_PrintText(h, "ZORVANE STORE\n");
  RB_Pos_SetTextScale(h, 0, 0);
  RB_Pos_SetAlignment(h, 0);
  for (int i = 0; i < 30; ++i) {
    RB_Pos_PrintText(h, "Item description here      2 x 3.50     7.00\n");
  }
  std::vector<std::uint8_t> image(72 * 600);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 37 >> 3);
  RB_Pos_PrintRasterImageFromPixels(h, image.data(), static_cast<std::int32_t>(image.size()), 576,
                                    600, 72, 1, 0, 0);
  RB_Pos_SetAlignment(h, 1);
  RB_Pos_SetBarcodeUnitWidth(h, 6);
  RB_Pos_PrintQRCode(h, 0, 2, "https://example.com/receipt/000042?check=1234567890");
  std::vector<std::uint8_t> stream = Capture(h);
  RB_Port_Close(h);

  const auto sheets = zvrender::RenderStream(stream.data(), stream.size(), {});
  if (sheets.size() != 1 || sheets[0].height > kRows) std::abort();
  for (int left = kRows - sheets[0].height; left > 0; left -= 255) {
    stream.insert(stream.end(), {0x1B, 0x4A, static_cast<std::uint8_t>(left < 255 ? left : 255)});
  }
  stream.insert(stream.end(), {0x1B, 0x69});
  return stream;
}

void BM_RenderReceipt(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = Receipt();
  zvrender::ReceiptRenderer warm;  // the font file is read once per process, not per receipt
  for (auto _ : state) {
    zvrender::ReceiptRenderer renderer;
    renderer.Feed(stream.data(), stream.size());
    renderer.Finish();
    auto sheets = renderer.TakeSheets();
    if (sheets.size() != 1 || sheets[0].height != kRows || sheets[0].width != 576) std::abort();
    benchmark::DoNotOptimize(sheets);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_RenderReceipt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
