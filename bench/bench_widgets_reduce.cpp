// The image view's reduced image below 100 %: the block-average-then-triangle reduction against
// the engine's triangle filter on the whole photo, for a fitted preview and for 90 %. Each run
// includes what the view does with the result (the conversion to the image it paints); the
// triangle run converts as the view did before.

#include <QImage>

#include "BenchSupport.h"
#include "imaging/ops/Resample.h"
#include "widgets/QImageBridge.h"
#include "widgets/ViewReduce.h"

namespace pictaro::bench {
namespace {

QImage forPainting(const TIEBitmap& reduced) {
  return IEBitmapToQImage(reduced).convertToFormat(reduced.HasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                             : QImage::Format_RGB32);
}

void BM_ViewReduce(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(IEReducedViewImage(photo(), w, h));
  setMegapixelRate(state, photo());
}

void BM_TriangleResample(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  for (auto _ : state) {
    TIEBitmap reduced;
    ResampleTo(photo(), reduced, w, h, rfTriangle);
    benchmark::DoNotOptimize(forPainting(reduced));
  }
  setMegapixelRate(state, photo());
}

BENCHMARK(BM_ViewReduce)->Args({550, 412})->Args({3600, 2700})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleResample)->Args({550, 412})->Args({3600, 2700})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pictaro::bench

BENCHMARK_MAIN();
