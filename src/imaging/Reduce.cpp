#include "imaging/Reduce.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/PixelConvert.h"

namespace pictaro {

namespace {

// Weights of one output sample: first source index and 14-bit fixed-point weights summing to
// 1 << 14.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<int> weights;  // count[i] weights for output i, packed, stride = maxCount
  int stride = 0;
};

Taps makeTaps(int srcSize, int dstSize) {
  Taps t;
  const double scale = static_cast<double>(dstSize) / srcSize;
  const double support = scale < 1.0 ? 1.0 / scale : 1.0;
  t.stride = static_cast<int>(std::ceil(support)) * 2 + 2;
  t.first.resize(dstSize);
  t.count.resize(dstSize);
  t.weights.assign(static_cast<std::size_t>(dstSize) * t.stride, 0);
  std::vector<double> w(t.stride);
  for (int i = 0; i < dstSize; ++i) {
    const double center = (i + 0.5) / scale;
    int lo = static_cast<int>(std::floor(center - support));
    int hi = static_cast<int>(std::ceil(center + support));
    lo = std::max(lo, 0);
    hi = std::min(hi, srcSize);
    double sum = 0;
    int n = 0;
    for (int s = lo; s < hi && n < t.stride; ++s, ++n) {
      const double d = std::abs((s + 0.5 - center) / support);
      w[n] = d < 1.0 ? 1.0 - d : 0.0;
      sum += w[n];
    }
    if (sum <= 0) {  // degenerate: take the nearest pixel
      lo = std::clamp(static_cast<int>(center), 0, srcSize - 1);
      n = 1;
      w[0] = sum = 1;
    }
    t.first[i] = lo;
    t.count[i] = n;
    int total = 0;
    for (int k = 0; k < n; ++k) {
      const int q = static_cast<int>(std::lround(w[k] / sum * 16384.0));
      t.weights[static_cast<std::size_t>(i) * t.stride + k] = q;
      total += q;
    }
    // Put the rounding remainder on the largest weight so each row sums exactly to 1.
    int* row = &t.weights[static_cast<std::size_t>(i) * t.stride];
    *std::max_element(row, row + n) += 16384 - total;
  }
  return t;
}

// Resizes `channels` interleaved byte channels.
void resizeChannels(const TIEBitmap& src, TIEBitmap& dst, int channels) {
  const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  const Taps tx = makeTaps(sw, dw);
  const Taps ty = makeTaps(sh, dh);
  // Horizontal pass into 16-bit-precision intermediate rows (value << 6 kept in int).
  std::vector<int> mid(static_cast<std::size_t>(dw) * channels * sh);
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* in = src.Scanline(y);
    int* out = &mid[static_cast<std::size_t>(y) * dw * channels];
    for (int x = 0; x < dw; ++x) {
      const int* w = &tx.weights[static_cast<std::size_t>(x) * tx.stride];
      const std::uint8_t* p = in + static_cast<std::size_t>(tx.first[x]) * channels;
      for (int c = 0; c < channels; ++c) {
        int acc = 0;
        for (int k = 0; k < tx.count[x]; ++k) acc += p[k * channels + c] * w[k];
        out[x * channels + c] = acc >> 6;  // value * 256
      }
    }
  }
  std::vector<long long> acc(static_cast<std::size_t>(dw) * channels);
  for (int y = 0; y < dh; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    const int* w = &ty.weights[static_cast<std::size_t>(y) * ty.stride];
    for (int k = 0; k < ty.count[y]; ++k) {
      const int* row = &mid[static_cast<std::size_t>(ty.first[y] + k) * dw * channels];
      for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += static_cast<long long>(row[i]) * w[k];
    }
    std::uint8_t* out = dst.Scanline(y);
    for (std::size_t i = 0; i < acc.size(); ++i)
      out[i] = static_cast<std::uint8_t>(std::clamp<long long>((acc[i] + (1LL << 21)) >> 22, 0, 255));
  }
}

}  // namespace

TIEBitmap IEResizeTriangle(const TIEBitmap& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return {};
  if (source.PixelFormat() != ie24RGB && source.PixelFormat() != ie8g) {
    TIEBitmap c = source.copy();
    IEConvertPixelFormat(c, ie24RGB);
    return IEResizeTriangle(c, width, height);
  }
  TIEBitmap out(width, height, source.PixelFormat());
  resizeChannels(source, out, source.PixelFormat() == ie24RGB ? 3 : 1);
  if (const TIEBitmap* alpha = source.AlphaChannelOrNull()) resizeChannels(*alpha, out.AlphaChannel(), 1);
  return out;
}

}  // namespace pictaro
