// Colour adjustments and the frequency-domain filter on a 4000 x 3000 ie24RGB image.
//
// The table operations cost the same whatever the pixels hold, so they run again and again over
// one bitmap. HSL, HSV and FFT depend on the content: each iteration gets a fresh copy of a
// photo-like picture (smooth colour fields with sensor-like noise), copied outside the timing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/IEBitmap.h"
#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Fft.h"

using namespace pictaro;

namespace {

constexpr int kW = 4000, kH = 3000;

const TIEBitmap& photo() {
  static const TIEBitmap image = [] {
    TIEBitmap b(kW, kH, ie24RGB);
    std::uint32_t s = 1;
    for (int y = 0; y < kH; ++y) {
      std::uint8_t* p = b.Scanline(y);
      for (int x = 0; x < kW; ++x, p += 3) {
        const double u = x / 700.0, v = y / 500.0;
        const double base[3] = {110 + 70 * std::sin(u + 0.3 * v), 120 + 60 * std::cos(1.3 * v - u * 0.4),
                                100 + 80 * std::sin(0.7 * u * v + 1)};
        for (int c = 0; c < 3; ++c) {
          s = s * 1664525u + 1013904223u;
          const int n = static_cast<int>(s >> 28) - 8;  // -8 .. 7
          const int value = static_cast<int>(base[c]) + n;
          p[c] = static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
        }
      }
    }
    return b;
  }();
  return image;
}

void setRate(benchmark::State& state) {
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

template <class Op>
void inPlace(benchmark::State& state, Op op) {
  TIEBitmap b = photo().copy();
  for (auto _ : state) {
    op(b);
    benchmark::ClobberMemory();
  }
  setRate(state);
}

template <class Op>
void onFreshCopy(benchmark::State& state, Op op) {
  const TIEBitmap& src = photo();
  TIEBitmap b = src.copy();
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(b.bits(), src.bits(), src.byteCount());
    state.ResumeTiming();
    op(b);
    benchmark::ClobberMemory();
  }
  setRate(state);
}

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
  const std::vector<TIEFftRect> cleared{{0, 0, kW / 2 - 200, kH}, {kW / 2 + 200, 0, kW, kH}};
  onFreshCopy(state, [&](TIEBitmap& b) { IEFftFilter(b, gray, cleared); });
}
void BM_FFTSpectrum(benchmark::State& state) {
  TIEBitmap spectrum;
  for (auto _ : state) IEFftSpectrum(photo(), true, {}, spectrum);
  setRate(state);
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
