// Resampling of a 4000 x 3000 picture; rates are megapixels of input per second.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "imaging/IEBitmap.h"
#include "imaging/PixelConvert.h"
#include "imaging/Reduce.h"
#include "imaging/ops/Resample.h"

using namespace pictaro;
using namespace pictaro::bench;

namespace {

// Built once, on the first call, as a copy of the photo converted to ie1g; the static local keeps
// it for every later benchmark. Because it is evaluated as an argument to run(), the conversion is
// always paid before any timed loop starts.
const TIEBitmap& bilevel() {
  static const TIEBitmap b = [] {
    TIEBitmap p = photo().copy();
    IEConvertPixelFormat(p, ie1g);
    return p;
  }();
  return b;
}

// The source is only read, so every iteration resamples the same bitmap; making the
// destination is part of the operation.
void run(benchmark::State& state, const TIEBitmap& source, int width, int height, TResampleFilter filter) {
  // Declared outside the loop, so from the second iteration on ResampleTo receives a destination
  // that still holds the previous result.
  TIEBitmap out;
  for (auto _ : state) {
    ResampleTo(source, out, width, height, filter);
    // Passing the pixel pointer to DoNotOptimize stops the compiler from discarding the resample
    // as unused work.
    benchmark::DoNotOptimize(out.bits());
  }
  // The source is what is counted, so the 160 x 120 and the 8000 x 6000 runs are both measured
  // against the same 12 megapixels of input.
  setMegapixelRate(state, source);
}

void BM_Resample_FastLinear_800x600(benchmark::State& s) { run(s, photo(), 800, 600, rfFastLinear); }
// Doubling each side writes 8000 x 6000 = 48 megapixels for every 12 read, so this rate is not
// directly comparable with the shrinking runs.
void BM_Resample_FastLinear_Enlarge2x(benchmark::State& s) { run(s, photo(), 8000, 6000, rfFastLinear); }
void BM_Resample_Lanczos3_800x600(benchmark::State& s) { run(s, photo(), 800, 600, rfLanczos3); }
void BM_Resample_Triangle_800x600(benchmark::State& s) { run(s, photo(), 800, 600, rfTriangle); }
void BM_Resample_Triangle_160x120(benchmark::State& s) { run(s, photo(), 160, 120, rfTriangle); }
void BM_Resample_None_800x600(benchmark::State& s) { run(s, photo(), 800, 600, rfNone); }
// The 1-bit runs resample the ie1g copy, so their rates compare against the same filters applied
// to the colour photo above.
void BM_Resample_1bit_FastLinear_800x600(benchmark::State& s) { run(s, bilevel(), 800, 600, rfFastLinear); }
void BM_Resample_1bit_FastLinear_Enlarge2x(benchmark::State& s) { run(s, bilevel(), 8000, 6000, rfFastLinear); }
void BM_Resample_1bit_ProjectBW_800x600(benchmark::State& s) { run(s, bilevel(), 800, 600, rfProjectBW); }

// The thumbnail resizer, for comparison with the triangle kernel above.
void BM_IEResizeTriangle_160x120(benchmark::State& state) {
  for (auto _ : state) {
    // Unlike run(), the result is a new bitmap each iteration, so allocating the output always
    // falls inside the timed loop.
    TIEBitmap out = IEResizeTriangle(photo(), 160, 120);
    benchmark::DoNotOptimize(out.bits());
  }
  setMegapixelRate(state, photo());
}

}  // namespace

// Google Benchmark runs and reports in registration order, which puts the thumbnail resizer
// directly after the triangle 160 x 120 run.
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

// BENCHMARK_MAIN supplies main(), so this file builds into its own executable.
BENCHMARK_MAIN();
