// Colour-mode, red-eye and tone operations on a 12-megapixel 24-bit picture, through the
// processing frame with undo off (an undo entry is a plain copy of the image).

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "imaging/ImageProc.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/RedEye.h"
#include "imaging/ops/Tone.h"

using namespace pictaro;

namespace {

// Runs `op` on the photo once per iteration, through a processing object attached to a view of
// it. With `fresh`, each run starts from the original photo (restored outside the timing);
// otherwise the operation is applied again to its own result, which is fair only where the work
// does not depend on the pixel values.
template <class Op>
void runOperation(benchmark::State& state, Op op, bool fresh) {
  TIEBitmapView view;
  view.Bitmap = bench::photo().copy();
  TImageProc proc;
  proc.AttachedView = &view;
  proc.AutoUndo = false;
  bench::runOn(state, view.Bitmap, bench::photo(), fresh, [&] { op(proc); });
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
