#include "imaging/ResampleKernel.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace pictaro {

namespace {

double sinc(double x) {
  if (x == 0) return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double kernelValue(TResampleFilter filter, double x) {
  x = std::abs(x);
  switch (filter) {
    case rfHermite: return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
    case rfBell:
      if (x < 0.5) return 0.75 - x * x;
      if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
      return 0;
    case rfBSpline:
      if (x < 1) return (0.5 * x - 1) * x * x + 2.0 / 3;
      if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
      return 0;
    case rfLanczos3: return x < 3 ? sinc(x) * sinc(x / 3) : 0;
    case rfMitchell: {
      constexpr double B = 1.0 / 3, C = 1.0 / 3;
      if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
      if (x < 2)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
      return 0;
    }
    case rfNearest: return x < 0.5 ? 1 : 0;
    case rfBicubic: {
      constexpr double a = -0.5;
      if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
      if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
      return 0;
    }
    default: return x < 1 ? 1 - x : 0;  // triangle, linear, bilinear
  }
}

double kernelSupport(TResampleFilter filter) {
  switch (filter) {
    case rfBell: return 1.5;
    case rfBSpline: return 2;
    case rfLanczos3: return 3;
    case rfMitchell: return 2;
    case rfBicubic: return 2;
    default: return 1;
  }
}

// The source samples of each output sample along one axis: a contiguous run starting at
// first[i] whose weights, normalised to 1, sit at weights[i * taps ...]. first and
// first + count never decrease, which the row cache relies on.
struct Contributions {
  int taps = 0;
  std::vector<int> first, count;
  std::vector<double> weights;
};

Contributions contributions(int size, int newSize, TResampleFilter filter) {
  Contributions c;
  const double scale = static_cast<double>(newSize) / size;
  const double stretch = scale < 1 ? scale : 1.0;
  const double width = kernelSupport(filter) / stretch;
  c.taps = static_cast<int>(std::ceil(width)) * 2 + 2;
  c.first.resize(newSize);
  c.count.resize(newSize);
  c.weights.assign(static_cast<std::size_t>(newSize) * c.taps, 0.0);
  for (int i = 0; i < newSize; ++i) {
    const double center = (i + 0.5) / scale - 0.5;
    const int lo = std::max(static_cast<int>(std::floor(center - width)), 0);
    const int hi = std::min(static_cast<int>(std::ceil(center + width)), size - 1);
    double* w = &c.weights[static_cast<std::size_t>(i) * c.taps];
    double sum = 0;
    int n = 0;
    for (int s = lo; s <= hi && n < c.taps; ++s, ++n) {
      w[n] = kernelValue(filter, (s - center) * stretch);
      sum += w[n];
    }
    if (n == 0 || std::abs(sum) < 1e-12) {
      // No sample under the kernel: take the nearest one (keeps first and end monotone, as the
      // centre is inside lo .. hi).
      n = hi - lo + 1;
      std::fill(w, w + n, 0.0);
      w[std::clamp(static_cast<int>(std::lround(center)), lo, hi) - lo] = 1;
      sum = 1;
    }
    for (int k = 0; k < n; ++k) w[k] /= sum;
    c.first[i] = lo;
    c.count[i] = n;
  }
  return c;
}

// 14-bit fixed-point weights. Rounding the running sum (not each weight) keeps the error of any
// partial sum under half a step and makes every set of weights add up to exactly 1 << 14, so a
// uniform image stays uniform.
constexpr int kWeightBits = 14;

std::vector<std::int32_t> fixedWeights(const Contributions& c) {
  std::vector<std::int32_t> q(c.weights.size(), 0);
  for (std::size_t i = 0; i < c.first.size(); ++i) {
    const double* w = &c.weights[i * c.taps];
    std::int32_t* out = &q[i * c.taps];
    double running = 0;
    long prev = 0;
    for (int k = 0; k < c.count[i]; ++k) {
      running += w[k];
      const long now = (k == c.count[i] - 1) ? (1L << kWeightBits) : std::lround(running * (1 << kWeightBits));
      out[k] = static_cast<std::int32_t>(now - prev);
      prev = now;
    }
  }
  return q;
}

// Per sample type: the weight, the accumulators of both passes and the conversions between.
struct Fixed8 {
  using Sample = std::uint8_t;
  using Weight = std::int32_t;
  using HAcc = std::int32_t;
  using Mid = std::int32_t;  // value * 128
  using VAcc = std::int32_t;
  static Mid toMid(HAcc a) { return (a + 64) >> 7; }
  static Sample toSample(VAcc a) { return static_cast<Sample>(std::clamp((a + (1 << 20)) >> 21, 0, 255)); }
};

struct Fixed16 {
  using Sample = std::uint16_t;
  using Weight = std::int32_t;
  using HAcc = std::int64_t;
  using Mid = std::int32_t;  // value * 4096
  using VAcc = std::int64_t;
  static Mid toMid(HAcc a) { return static_cast<Mid>((a + 2) >> 2); }
  static Sample toSample(VAcc a) {
    return static_cast<Sample>(std::clamp<std::int64_t>((a + (std::int64_t(1) << 25)) >> 26, 0, 65535));
  }
};

struct Float32 {
  using Sample = float;
  using Weight = float;
  using HAcc = float;
  using Mid = float;
  using VAcc = float;
  static Mid toMid(HAcc a) { return a; }
  static Sample toSample(VAcc a) { return a; }
};

template <class T>
std::vector<typename T::Weight> weightsFor(const Contributions& c) {
  if constexpr (std::is_same_v<typename T::Weight, float>) {
    return std::vector<float>(c.weights.begin(), c.weights.end());
  } else {
    return fixedWeights(c);
  }
}

// The weights as 16-bit numbers when every one fits (always so for the reducing filters of the
// thumbnails; a sharp filter enlarging may not).
bool narrowed(const std::vector<std::int32_t>& weights, std::vector<std::int16_t>& out) {
  for (const std::int32_t w : weights)
    if (w < INT16_MIN || w > INT16_MAX) return false;
  out.assign(weights.begin(), weights.end());
  return true;
}

// The horizontal pass of one 8-bit row with C interleaved channels. Integer sums do not depend
// on their order, so taking each channel apart into a row of its own gives the same numbers while
// the taps become a contiguous 16-bit dot product that compiles to vector code.
template <int C>
void horizontalPlanar(const std::uint8_t* row, int width, std::int32_t* mid, int newW, const Contributions& cx,
                      const std::vector<std::int16_t>& weights, std::vector<std::int16_t>& planes) {
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < C; ++c) planes[static_cast<std::size_t>(c) * width + x] = row[x * C + c];
  for (int x = 0; x < newW; ++x, mid += C) {
    const std::int16_t* w = &weights[static_cast<std::size_t>(x) * cx.taps];
    const int first = cx.first[x], count = cx.count[x];
    for (int c = 0; c < C; ++c) {
      const std::int16_t* p = &planes[static_cast<std::size_t>(c) * width + first];
      std::int32_t a = 0;
      for (int k = 0; k < count; ++k) a += static_cast<std::int32_t>(p[k]) * w[k];
      mid[c] = Fixed8::toMid(a);
    }
  }
}

// Separable filtering, horizontal pass first. Intermediate rows live in a ring as tall as the
// vertical filter's window: every source row is filtered once, in order.
template <class T, int C>
void kernelResize(const TIEBitmap& src, TIEBitmap& dst, const Contributions& cx, const Contributions& cy) {
  using Sample = typename T::Sample;
  using Weight = typename T::Weight;
  using Mid = typename T::Mid;
  const int newW = dst.Width(), newH = dst.Height();
  const std::vector<Weight> wx = weightsFor<T>(cx);
  const std::vector<Weight> wy = weightsFor<T>(cy);
  const int ringRows = *std::max_element(cy.count.begin(), cy.count.end());
  const std::size_t n = static_cast<std::size_t>(newW) * C;
  std::vector<Mid> ring(n * ringRows);
  std::vector<typename T::VAcc> acc(n);
  // 8-bit samples with weights that fit 16 bits take the planar horizontal pass.
  const int srcW = src.Width();
  std::vector<std::int16_t> narrowWeights;
  bool narrow = false;
  if constexpr (std::is_same_v<T, Fixed8>) narrow = narrowed(wx, narrowWeights);
  std::vector<std::int16_t> planes(narrow ? static_cast<std::size_t>(srcW) * C : 0);
  int next = 0;  // first source row not filtered yet
  for (int i = 0; i < newH; ++i) {
    const int fy = cy.first[i], ny = cy.count[i];
    next = std::max(next, fy);
    for (; next < fy + ny; ++next) {
      const Sample* s = reinterpret_cast<const Sample*>(src.Scanline(next));
      Mid* m = &ring[static_cast<std::size_t>(next % ringRows) * n];
      if constexpr (std::is_same_v<T, Fixed8>) {
        if (narrow) {
          horizontalPlanar<C>(s, srcW, m, newW, cx, narrowWeights, planes);
          continue;
        }
      }
      for (int x = 0; x < newW; ++x, m += C) {
        const Weight* w = &wx[static_cast<std::size_t>(x) * cx.taps];
        const Sample* p = s + static_cast<std::size_t>(cx.first[x]) * C;
        typename T::HAcc a[C] = {};
        for (int k = 0; k < cx.count[x]; ++k, p += C)
          for (int c = 0; c < C; ++c) a[c] += static_cast<typename T::HAcc>(p[c]) * w[k];
        for (int c = 0; c < C; ++c) m[c] = T::toMid(a[c]);
      }
    }
    std::fill(acc.begin(), acc.end(), typename T::VAcc{});
    const Weight* w = &wy[static_cast<std::size_t>(i) * cy.taps];
    for (int k = 0; k < ny; ++k) {
      const Mid* m = &ring[static_cast<std::size_t>((fy + k) % ringRows) * n];
      const typename T::VAcc wk = w[k];
      for (std::size_t e = 0; e < n; ++e) acc[e] += m[e] * wk;
    }
    Sample* d = reinterpret_cast<Sample*>(dst.Scanline(i));
    for (std::size_t e = 0; e < n; ++e) d[e] = T::toSample(acc[e]);
  }
}

}  // namespace

void IEKernelFilter(const TIEBitmap& src, TIEBitmap& dst, TResampleFilter filter) {
  const Contributions cx = contributions(src.Width(), dst.Width(), filter);
  const Contributions cy = contributions(src.Height(), dst.Height(), filter);
  switch (src.PixelFormat()) {
    case ie8g: kernelResize<Fixed8, 1>(src, dst, cx, cy); break;
    case ie24RGB:
    case ieCIELab: kernelResize<Fixed8, 3>(src, dst, cx, cy); break;
    case ieCMYK:
    case ie32RGB: kernelResize<Fixed8, 4>(src, dst, cx, cy); break;
    case ie16g: kernelResize<Fixed16, 1>(src, dst, cx, cy); break;
    case ie48RGB: kernelResize<Fixed16, 3>(src, dst, cx, cy); break;
    case ie32f: kernelResize<Float32, 1>(src, dst, cx, cy); break;
    default: break;
  }
}

}  // namespace pictaro
