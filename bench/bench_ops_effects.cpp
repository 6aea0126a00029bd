// Filter and effect operations on a 4000 x 3000 colour photo-sized image, single-threaded.
// Each iteration works on a fresh copy of the same picture (copied outside the timing), since
// several operations (the morph filters above all) run faster on their own flattened output.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "imaging/IEBitmap.h"
#include "imaging/ops/Effects.h"

using namespace pictaro;
using namespace pictaro::bench;

namespace {

void BM_ApplyFilter3x3(benchmark::State& state) {
  const TIEFilterMatrix blur{{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}};
  onFreshCopy(state, [&](TIEBitmap& b) { ApplyFilter(b, blur, 16); });
}
BENCHMARK(BM_ApplyFilter3x3)->Unit(benchmark::kMillisecond);

void BM_ApplyFilter3x3Edges(benchmark::State& state) {
  const TIEFilterMatrix edges{{{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}}};
  onFreshCopy(state, [&](TIEBitmap& b) { ApplyFilter(b, edges, 1); });
}
BENCHMARK(BM_ApplyFilter3x3Edges)->Unit(benchmark::kMillisecond);

void BM_Sharpen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  onFreshCopy(state, [&](TIEBitmap& b) { Sharpen(b, 10, n); });
}
BENCHMARK(BM_Sharpen)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_BumpMapping(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { BumpMapping(b, 1000, 800, 2000, 1500, TRGB{255, 240, 200}, 40); });
}
BENCHMARK(BM_BumpMapping)->Unit(benchmark::kMillisecond);

void BM_Lens(benchmark::State& state) {
  // The whole image under the lens.
  onFreshCopy(state, [](TIEBitmap& b) { lens(b, kPhotoWidth / 2, kPhotoHeight / 2, kPhotoWidth, kPhotoHeight, 2.0); });
}
BENCHMARK(BM_Lens)->Unit(benchmark::kMillisecond);

void BM_Wave(benchmark::State& state) {
  const bool reflective = state.range(0) != 0;
  onFreshCopy(state, [&](TIEBitmap& b) { wave(b, 10, 60, 30, reflective); });
}
BENCHMARK(BM_Wave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MorphFilter(benchmark::State& state) {
  const int r = static_cast<int>(state.range(0));
  onFreshCopy(state, [&](TIEBitmap& b) { MorphFilter(b, r, 0); });
}
BENCHMARK(BM_MorphFilter)->Arg(1)->Arg(5)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
