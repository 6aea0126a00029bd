// Colour adjustments and the frequency-domain filter on a 4000 x 3000 ie24RGB image.
//
// The table operations cost the same whatever the pixels hold, so they run again and again over
// one bitmap. HSL, HSV and FFT depend on the content: each iteration gets a fresh copy of the
// photo-like picture, copied outside the timing.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "imaging/IEBitmap.h"
#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Fft.h"

using namespace pictaro;
using namespace pictaro::bench;

namespace {

void BM_GetMediaContrastRGB(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) {
    int r, g, bl;
    GetMediaContrastRGB(b, r, g, bl);
    benchmark::DoNotOptimize(r + g + bl);
  });
}
void BM_ContrastRGB(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { ContrastRGB(b, 30, 120, 128, 110); });
}
void BM_IntensityRGBall(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { IntensityRGBall(b, 10, -5, 3); });
}
void BM_GammaCorrect(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { GammaCorrect(b, 1.8, TIERGBChannels::All()); });
}
void BM_IEApplyThreshold(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) {
    IEApplyThreshold(b, TRGB{20, 20, 20}, TRGB{235, 235, 235}, TRGB{0, 0, 0}, TRGB{255, 255, 255});
  });
}
void BM_IEHistEqualize(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { IEHistEqualize(b, TRGB{10, 10, 10}, TRGB{250, 250, 250}); });
}
void BM_HSLvar(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { HSLvar(b, 25, 10, -5); });
}
void BM_HSVvar(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { HSVvar(b, 25, 10, -5); });
}
void BM_FFTFilter(benchmark::State& state) {
  const bool gray = state.range(0) != 0;
  constexpr int kW = kPhotoWidth, kH = kPhotoHeight;
  const std::vector<TIEFftRect> cleared{{0, 0, kW / 2 - 200, kH}, {kW / 2 + 200, 0, kW, kH}};
  onFreshCopy(state, [&](TIEBitmap& b) { IEFftFilter(b, gray, cleared); });
}
void BM_FFTSpectrum(benchmark::State& state) {
  TIEBitmap spectrum;
  for (auto _ : state) IEFftSpectrum(photo(), true, {}, spectrum);
  setMegapixelRate(state, photo());
}

}  // namespace

BENCHMARK(BM_GetMediaContrastRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntensityRGBall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GammaCorrect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IEApplyThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IEHistEqualize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HSLvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HSVvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFTFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFTSpectrum)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
