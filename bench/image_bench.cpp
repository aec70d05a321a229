// The image pipeline's stages on receipt-sized images: a 576 x 1024 picture (a full 80 mm
// line, about 13 cm of paper) through grey conversion, each binarisation and the raster forms,
// and the same picture reached by halving a 1152 x 2048 one with the bicubic scaler.
// Throughput is reported as pixels per second of the printed image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "printer/image/BicubicScaler.h"
#include "printer/image/Binarizer.h"
#include "printer/image/GreyConversion.h"
#include "printer/image/RasterCommands.h"

namespace {

using namespace zorvane::image;

constexpr uint32_t kWidth = 576;
constexpr uint32_t kHeight = 1024;

// A photograph-like picture: smooth gradients with some noise.
RgbImage Picture(uint32_t width, uint32_t height) {
  RgbImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  std::mt19937 random(42);
  uint8_t* p = image.pixels.data();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const int noise = static_cast<int>(random() % 32) - 16;
      const auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      *p++ = clamp(static_cast<int>(x * 255 / width) + noise);
      *p++ = clamp(static_cast<int>(y * 255 / height) + noise);
      *p++ = clamp(static_cast<int>((x + y) * 255 / (width + height)) + noise);
    }
  }
  return image;
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_GreyConversion(benchmark::State& state) {
  const RgbImage image = Picture(kWidth, kHeight);
  for (auto _ : state)
    benchmark::DoNotOptimize(ToGrey(image));
  SetPixels(state);
}
BENCHMARK(BM_GreyConversion)->Unit(benchmark::kMillisecond);

void BM_Binarize(benchmark::State& state) {
  const GreyImage grey = ToGrey(Picture(kWidth, kHeight));
  const auto method = static_cast<Binarization>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(Binarize(grey, method));
  SetPixels(state);
}
BENCHMARK(BM_Binarize)->ArgName("method")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RasterForm(benchmark::State& state) {
  const auto bitmap = Binarize(ToGrey(Picture(kWidth, kHeight)), Binarization::kErrorDiffusion);
  const auto form = static_cast<RasterCompression>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(RasterCommand(*bitmap, form));
  SetPixels(state);
}
BENCHMARK(BM_RasterForm)->ArgName("compression")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The whole path of a 576 x 1024 picture after decoding: grey, binarisation (method from the
// argument) and the plain raster form.
void BM_WholePicture(benchmark::State& state) {
  const RgbImage image = Picture(kWidth, kHeight);
  const auto method = static_cast<Binarization>(state.range(0));
  for (auto _ : state) {
    const auto bitmap = Binarize(ToGrey(image), method);
    benchmark::DoNotOptimize(PlainRasterStrips(*bitmap));
  }
  SetPixels(state);
}
BENCHMARK(BM_WholePicture)->ArgName("method")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Halving a 1152 x 2048 picture, then grey, binarisation (method from the argument) and the
// plain raster form: the whole path of a scaled image after decoding.
void BM_HalvedPicture(benchmark::State& state) {
  const RgbImage large = Picture(2 * kWidth, 2 * kHeight);
  const auto method = static_cast<Binarization>(state.range(0));
  for (auto _ : state) {
    const auto scaled = ScaleBicubic(large, kWidth, kHeight);
    const auto bitmap = Binarize(ToGrey(*scaled), method);
    benchmark::DoNotOptimize(PlainRasterStrips(*bitmap));
  }
  SetPixels(state);
}
BENCHMARK(BM_HalvedPicture)
    ->ArgName("method")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BicubicHalving(benchmark::State& state) {
  const RgbImage large = Picture(2 * kWidth, 2 * kHeight);
  for (auto _ : state)
    benchmark::DoNotOptimize(ScaleBicubic(large, kWidth, kHeight));
  SetPixels(state);
}
BENCHMARK(BM_BicubicHalving)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
