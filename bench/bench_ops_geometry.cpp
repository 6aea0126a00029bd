// Rotation, mirroring and cropping of a 4000 x 3000 24-bit picture.

#include <benchmark/benchmark.h>

#include <cstring>

#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"
#include "imaging/ops/Geometry.h"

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

void setRate(benchmark::State& state) {
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// Quarter and half turns and mirrors keep their input valid: the same bitmap is worked on again.
void repeated(benchmark::State& state, auto&& op) {
  TIEBitmap b = picture().copy();
  for (auto _ : state) {
    op(b);
    benchmark::DoNotOptimize(b.bits());
  }
  setRate(state);
}

// Operations that change the size start from a fresh copy each time (not timed).
void fromCopy(benchmark::State& state, auto&& op) {
  const TIEBitmap& source = picture();
  TIEBitmap b;
  for (auto _ : state) {
    state.PauseTiming();
    if (b.Width() != kWidth || b.Height() != kHeight || b.PixelFormat() != ie24RGB)
      b.allocate(kWidth, kHeight, ie24RGB);
    std::memcpy(b.bits(), source.bits(), source.byteCount());
    state.ResumeTiming();
    op(b);
    benchmark::DoNotOptimize(b.bits());
  }
  setRate(state);
}

const TRGB kGray{160, 160, 160};

void BM_Rotate90(benchmark::State& state) {
  repeated(state, [](TIEBitmap& b) { IERotate(b, 90, true, ierBilinear, kGray); });
}
void BM_Rotate180(benchmark::State& state) {
  repeated(state, [](TIEBitmap& b) { IERotate(b, 180, true, ierBilinear, kGray); });
}
void BM_Rotate30Shear(benchmark::State& state) {
  fromCopy(state, [](TIEBitmap& b) { IERotate(b, 30, true, ierFast, kGray); });
}
void BM_Rotate30Bilinear(benchmark::State& state) {
  fromCopy(state, [](TIEBitmap& b) { IERotate(b, 30, true, ierBilinear, kGray); });
}
void BM_Rotate30Bicubic(benchmark::State& state) {
  fromCopy(state, [](TIEBitmap& b) { IERotate(b, 30, true, ierBicubic, kGray); });
}
void BM_Rotate30Nearest(benchmark::State& state) {
  fromCopy(state, [](TIEBitmap& b) { IERotate(b, 30, false, ierFast, kGray); });
}
void BM_FlipHorizontal(benchmark::State& state) {
  repeated(state, [](TIEBitmap& b) { IEFlip(b, fdHorizontal); });
}
void BM_FlipVertical(benchmark::State& state) {
  repeated(state, [](TIEBitmap& b) { IEFlip(b, fdVertical); });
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
    view.Bitmap = picture().copy();
    view.DeSelect();
    view.SelectEllipse(0, 0, kWidth, kHeight);
    state.ResumeTiming();
    CropSel(proc);
    benchmark::DoNotOptimize(view.Bitmap.bits());
  }
  setRate(state);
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
