// Resampling of a 4000 x 3000 picture; rates are megapixels of input per second.

#include <benchmark/benchmark.h>

#include "imaging/IEBitmap.h"
#include "imaging/PixelConvert.h"
#include "imaging/Reduce.h"
#include "imaging/ops/Resample.h"

using namespace pictaro;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

const TIEBitmap& picture() {
  static const TIEBitmap b = [] {
    TIEBitmap p(kWidth, kHeight, ie24RGB);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = p.Scanline(y);
      for (int x = 0; x < kWidth; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(x * 7 + y);
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 3 - x);
        row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) * 5);
      }
    }
    return p;
  }();
  return b;
}

const TIEBitmap& bilevel() {
  static const TIEBitmap b = [] {
    TIEBitmap p = picture().copy();
    IEConvertPixelFormat(p, ie1g);
    return p;
  }();
  return b;
}

// The source is only read, so every iteration resamples the same bitmap; making the
// destination is part of the operation.
void run(benchmark::State& state, const TIEBitmap& source, int width, int height, TResampleFilter filter) {
  TIEBitmap out;
  for (auto _ : state) {
    ResampleTo(source, out, width, height, filter);
    benchmark::DoNotOptimize(out.bits());
  }
  state.counters["MP/s"] = benchmark::Counter(
      static_cast<double>(source.Width()) * source.Height() * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_Resample_FastLinear_800x600(benchmark::State& s) { run(s, picture(), 800, 600, rfFastLinear); }
void BM_Resample_FastLinear_Enlarge2x(benchmark::State& s) { run(s, picture(), 8000, 6000, rfFastLinear); }
void BM_Resample_Lanczos3_800x600(benchmark::State& s) { run(s, picture(), 800, 600, rfLanczos3); }
void BM_Resample_Triangle_800x600(benchmark::State& s) { run(s, picture(), 800, 600, rfTriangle); }
void BM_Resample_Triangle_160x120(benchmark::State& s) { run(s, picture(), 160, 120, rfTriangle); }
void BM_Resample_None_800x600(benchmark::State& s) { run(s, picture(), 800, 600, rfNone); }
void BM_Resample_1bit_FastLinear_800x600(benchmark::State& s) { run(s, bilevel(), 800, 600, rfFastLinear); }
void BM_Resample_1bit_FastLinear_Enlarge2x(benchmark::State& s) { run(s, bilevel(), 8000, 6000, rfFastLinear); }
void BM_Resample_1bit_ProjectBW_800x600(benchmark::State& s) { run(s, bilevel(), 800, 600, rfProjectBW); }

// The thumbnail resizer, for comparison with the triangle kernel above.
void BM_IEResizeTriangle_160x120(benchmark::State& state) {
  for (auto _ : state) {
    TIEBitmap out = IEResizeTriangle(picture(), 160, 120);
    benchmark::DoNotOptimize(out.bits());
  }
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Resample_FastLinear_800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_FastLinear_Enlarge2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_Lanczos3_800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_Triangle_800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_Triangle_160x120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IEResizeTriangle_160x120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_None_800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_1bit_FastLinear_800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_1bit_FastLinear_Enlarge2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_1bit_ProjectBW_800x600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
