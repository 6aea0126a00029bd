// Rotation, mirroring and cropping of a 4000 x 3000 24-bit picture.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"
#include "imaging/ops/Geometry.h"

using namespace pictaro;
using namespace pictaro::bench;

namespace {

const TRGB kGray{160, 160, 160};

// Quarter and half turns and mirrors keep their input valid, so they work on their own result
// again; operations that change the size start from a fresh copy each time.
void BM_Rotate90(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { IERotate(b, 90, true, ierBilinear, kGray); });
}
void BM_Rotate180(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { IERotate(b, 180, true, ierBilinear, kGray); });
}
void BM_Rotate30Shear(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { IERotate(b, 30, true, ierFast, kGray); });
}
void BM_Rotate30Bilinear(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { IERotate(b, 30, true, ierBilinear, kGray); });
}
void BM_Rotate30Bicubic(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { IERotate(b, 30, true, ierBicubic, kGray); });
}
void BM_Rotate30Nearest(benchmark::State& state) {
  onFreshCopy(state, [](TIEBitmap& b) { IERotate(b, 30, false, ierFast, kGray); });
}
void BM_FlipHorizontal(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { IEFlip(b, fdHorizontal); });
}
void BM_FlipVertical(benchmark::State& state) {
  inPlace(state, [](TIEBitmap& b) { IEFlip(b, fdVertical); });
}
// Cropping to an ellipse inscribed in the whole picture, through the processing object (without
// undo, which would only add a copy).
void BM_CropSelEllipse(benchmark::State& state) {
  TIEBitmapView view;
  TImageProc proc;
  proc.AttachedView = &view;
  proc.AutoUndo = false;
  for (auto _ : state) {
    state.PauseTiming();
    view.Bitmap = photo().copy();
    view.DeSelect();
    view.SelectEllipse(0, 0, kPhotoWidth, kPhotoHeight);
    state.ResumeTiming();
    CropSel(proc);
    benchmark::DoNotOptimize(view.Bitmap.bits());
  }
  setMegapixelRate(state, photo());
}

}  // namespace

BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30Shear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30Bicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipVertical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropSelEllipse)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
