// Colour-mode, red-eye and tone operations on a 12-megapixel 24-bit picture, through the
// processing frame with undo off (an undo entry is a plain copy of the image).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "imaging/ImageProc.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/RedEye.h"
#include "imaging/ops/Tone.h"

using namespace pictaro;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Smooth colour gradients with a little grain, so that data-dependent branches (red pixels,
// equalisation ranges) behave roughly as on a photograph; about a fifth of it is red enough
// for the red-eye rule.
const TIEBitmap& picture() {
  static const TIEBitmap image = [] {
    TIEBitmap b(kWidth, kHeight, ie24RGB);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* p = b.Scanline(y);
      for (int x = 0; x < kWidth; ++x, p += 3) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = static_cast<int>(seed >> 28) - 8;
        auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        p[2] = clamp(x * 255 / kWidth + grain);
        p[1] = clamp(y * 255 / kHeight + grain);
        p[0] = clamp((x + y) * 255 / (kWidth + kHeight) / 2 + grain);
      }
    }
    return b;
  }();
  return image;
}

// Runs `op` on the picture once per iteration. With `fresh`, each run starts from the original
// picture (restored outside the timing); otherwise the operation is applied again to its own
// result, which is fair only where the work does not depend on the pixel values.
template <class Op>
void runOperation(benchmark::State& state, Op op, bool fresh) {
  const TIEBitmap& source = picture();
  TIEBitmapView view;
  view.Bitmap = source.copy();
  TImageProc proc;
  proc.AttachedView = &view;
  proc.AutoUndo = false;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      if (view.Bitmap.PixelFormat() == ie24RGB)
        std::memcpy(view.Bitmap.bits(), source.bits(), source.byteCount());
      else
        view.Bitmap = source.copy();
      state.ResumeTiming();
    }
    op(proc);
    benchmark::DoNotOptimize(view.Bitmap.bits());
  }
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_ConvertToGray(benchmark::State& s) { runOperation(s, ConvertToGray, false); }
void BM_Negative(benchmark::State& s) { runOperation(s, Negative, false); }
void BM_BrightnessContrast(benchmark::State& s) {
  runOperation(
      s, [](TImageProc& p) { AdjustBrightnessContrastSaturation(p, 20, 30, 0); }, true);
}
void BM_BrightnessContrastSaturation(benchmark::State& s) {
  runOperation(
      s, [](TImageProc& p) { AdjustBrightnessContrastSaturation(p, 20, 30, 40); }, true);
}
void BM_RemoveRedEyes(benchmark::State& s) { runOperation(s, RemoveRedEyes, true); }
void BM_ConvertToBWThreshold(benchmark::State& s) {
  runOperation(
      s, [](TImageProc& p) { ConvertToBWThreshold(p, 130); }, true);
}
void BM_ConvertToBWOrdered(benchmark::State& s) { runOperation(s, ConvertToBWOrdered, true); }
void BM_ConvertToBW_FloydSteinberg(benchmark::State& s) { runOperation(s, ConvertToBW_FloydSteinberg, true); }
void BM_HistAutoEqualize(benchmark::State& s) { runOperation(s, HistAutoEqualize, true); }
void BM_GetRGBChannelAll(benchmark::State& s) {
  TIEBitmap r, g, b;
  runOperation(
      s, [&](TImageProc& p) { GetRGBChannelAll(p, r, g, b); }, false);
}

}  // namespace

BENCHMARK(BM_ConvertToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessContrastSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRedEyes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToBWThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToBWOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToBW_FloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistAutoEqualize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetRGBChannelAll)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
