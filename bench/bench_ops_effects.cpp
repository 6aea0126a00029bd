// Filter and effect operations on a 4000 x 3000 colour photo-sized image, single-threaded.
// Each iteration works on a fresh copy of the same picture (copied outside the timing), since
// several operations (the morph filters above all) run faster on their own flattened output.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "imaging/IEBitmap.h"
#include "imaging/ops/Effects.h"

using namespace pictaro;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Smooth gradients with fine noise: flat enough for realistic windows, varied enough that
// comparisons do not all go the same way.
const TIEBitmap& picture() {
  static const TIEBitmap image = [] {
    TIEBitmap b(kWidth, kHeight, ie24RGB);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* p = b.Scanline(y);
      for (int x = 0; x < kWidth; ++x, p += 3) {
        state = state * 1664525u + 1013904223u;
        const int n = static_cast<int>(state >> 28) - 8;
        p[0] = static_cast<std::uint8_t>(((x * 255) / kWidth + n) & 0xFF);
        p[1] = static_cast<std::uint8_t>(((y * 255) / kHeight + n) & 0xFF);
        p[2] = static_cast<std::uint8_t>((((x / 40 + y / 30) % 2) ? 200 : 60) + n);
      }
    }
    return b;
  }();
  return image;
}

void run(benchmark::State& state, const std::function<void(TIEBitmap&)>& op) {
  const TIEBitmap& src = picture();
  TIEBitmap work(kWidth, kHeight, ie24RGB);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.bits(), src.bits(), src.byteCount());
    state.ResumeTiming();
    op(work);
    benchmark::DoNotOptimize(work.bits());
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ApplyFilter3x3(benchmark::State& state) {
  const TIEFilterMatrix blur{{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}};
  run(state, [&](TIEBitmap& b) { ApplyFilter(b, blur, 16); });
}
BENCHMARK(BM_ApplyFilter3x3)->Unit(benchmark::kMillisecond);

void BM_ApplyFilter3x3Edges(benchmark::State& state) {
  const TIEFilterMatrix edges{{{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}}};
  run(state, [&](TIEBitmap& b) { ApplyFilter(b, edges, 1); });
}
BENCHMARK(BM_ApplyFilter3x3Edges)->Unit(benchmark::kMillisecond);

void BM_Sharpen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(state, [&](TIEBitmap& b) { Sharpen(b, 10, n); });
}
BENCHMARK(BM_Sharpen)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_BumpMapping(benchmark::State& state) {
  run(state, [](TIEBitmap& b) { BumpMapping(b, 1000, 800, 2000, 1500, TRGB{255, 240, 200}, 40); });
}
BENCHMARK(BM_BumpMapping)->Unit(benchmark::kMillisecond);

void BM_Lens(benchmark::State& state) {
  // The whole image under the lens.
  run(state, [](TIEBitmap& b) { lens(b, kWidth / 2, kHeight / 2, kWidth, kHeight, 2.0); });
}
BENCHMARK(BM_Lens)->Unit(benchmark::kMillisecond);

void BM_Wave(benchmark::State& state) {
  const bool reflective = state.range(0) != 0;
  run(state, [&](TIEBitmap& b) { wave(b, 10, 60, 30, reflective); });
}
BENCHMARK(BM_Wave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MorphFilter(benchmark::State& state) {
  const int r = static_cast<int>(state.range(0));
  run(state, [&](TIEBitmap& b) { MorphFilter(b, r, 0); });
}
BENCHMARK(BM_MorphFilter)->Arg(1)->Arg(5)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
