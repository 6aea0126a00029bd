// What the benchmark programs share: the photo-sized test picture, the megapixel rate counter
// and the loops that run an operation again and again over it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "imaging/IEBitmap.h"

namespace pictaro::bench {

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;

// Smooth colour gradients with a little grain, so that data-dependent branches (red pixels,
// equalisation ranges, filter windows) behave roughly as on a photograph; about a fifth of it is
// red enough for the red-eye rule.
inline TIEBitmap makePhoto(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  std::uint32_t seed = 12345;
  auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = b.Scanline(y);
    for (int x = 0; x < width; ++x, p += 3) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 28) - 8;
      p[2] = clamp(x * 255 / width + grain);
      p[1] = clamp(y * 255 / height + grain);
      p[0] = clamp((x + y) * 255 / (width + height) / 2 + grain);
    }
  }
  return b;
}

// The picture every operation benchmark works on, made once per program.
inline const TIEBitmap& photo() {
  static const TIEBitmap image = makePhoto(kPhotoWidth, kPhotoHeight);
  return image;
}

// "MP/s": megapixels of input per second (CPU time, unless the benchmark asks for real time).
inline void setMegapixelRate(benchmark::State& state, double pixelsPerIteration) {
  state.counters["MP/s"] = benchmark::Counter(pixelsPerIteration * static_cast<double>(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}
inline void setMegapixelRate(benchmark::State& state, const TIEBitmap& input) {
  setMegapixelRate(state, static_cast<double>(input.Width()) * input.Height());
}

// Puts the pixels of `source` back into `work`, reallocating only when the operation changed its
// size or format.
inline void restore(TIEBitmap& work, const TIEBitmap& source) {
  if (work.Width() != source.Width() || work.Height() != source.Height() || work.PixelFormat() != source.PixelFormat())
    work.allocate(source.Width(), source.Height(), source.PixelFormat());
  std::memcpy(work.bits(), source.bits(), source.byteCount());
}

// Runs `op` once per iteration on `work`. With `fresh`, each run starts from `source` again
// (restored outside the timing); otherwise the operation works on its own previous result. The
// rate counts the pixels of `source`.
template <class Op>
void runOn(benchmark::State& state, TIEBitmap& work, const TIEBitmap& source, bool fresh, Op&& op) {
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      restore(work, source);
      state.ResumeTiming();
    }
    op();
    benchmark::DoNotOptimize(work.bits());
    benchmark::ClobberMemory();
  }
  setMegapixelRate(state, source);
}

// For operations whose cost does not depend on the pixel values and that keep their input valid:
// the same copy of the photo is worked on again and again.
template <class Op>
void inPlace(benchmark::State& state, Op&& op) {
  TIEBitmap b = photo().copy();
  runOn(state, b, photo(), false, [&] { op(b); });
}

// Each iteration works on a fresh copy of the photo, made outside the timing.
template <class Op>
void onFreshCopy(benchmark::State& state, Op&& op) {
  TIEBitmap b = photo().copy();
  runOn(state, b, photo(), true, [&] { op(b); });
}

}  // namespace pictaro::bench
