#include "widgets/ViewReduce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/PixelConvert.h"
#include "widgets/QImageBridge.h"

namespace pictaro {

namespace {

// The largest block (the last one takes the remainders, so it is below 4 kx ky) for which the
// sums stay below 2^32 and the reciprocal rounding stays exact; far beyond any sensible zoom.
constexpr std::int64_t kMaxBlockPixels = std::int64_t(1) << 24;

// round(sum / n) for sum <= 255 * n, by one multiplication: the reciprocal's own rounding
// error stays below half a unit, so a flat block keeps its value exactly.
struct Divisor {
  std::uint64_t m = 0;
  explicit Divisor(std::uint32_t n) : m(((std::uint64_t(1) << 32) + n / 2) / n) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((sum * m + (std::uint64_t(1) << 31)) >> 32);
  }
};

// Averages `count` blocks of cols pixels of one summed row; cols known at compile time
// (KX > 0) for the common small blocks, so that the loop unrolls.
template <int C, int KX, class Acc>
const Acc* averageBlocks(const Acc* a, std::uint8_t* d, int count, int cols, const Divisor& div) {
  if constexpr (KX > 0) cols = KX;
  for (int bx = 0; bx < count; ++bx, d += C) {
    std::uint32_t sum[C] = {};
    for (int k = 0; k < cols; ++k, a += C)
      for (int c = 0; c < C; ++c) sum[c] += a[c];
    for (int c = 0; c < C; ++c) d[c] = div(sum[c]);
  }
  return a;
}

template <int C, class Acc>
const Acc* averageFullBlocks(const Acc* a, std::uint8_t* d, int count, int kx, const Divisor& div) {
  switch (kx) {
    case 1: return averageBlocks<C, 1>(a, d, count, kx, div);
    case 2: return averageBlocks<C, 2>(a, d, count, kx, div);
    case 3: return averageBlocks<C, 3>(a, d, count, kx, div);
    case 4: return averageBlocks<C, 4>(a, d, count, kx, div);
    case 5: return averageBlocks<C, 5>(a, d, count, kx, div);
    case 6: return averageBlocks<C, 6>(a, d, count, kx, div);
    default: return averageBlocks<C, 0>(a, d, count, kx, div);
  }
}

// Averages blocks of kx x ky pixels of C byte channels; the last block column and row take
// the remainder, so no source pixel is dropped. Rows of a block are first added column-wise
// (contiguous, vectorises), then each block's columns are summed once per block row.
template <int C, class Acc>
void boxReduce(const TIEBitmap& src, TIEBitmap& dst, int kx, int ky) {
  const int W = src.Width(), H = src.Height();
  const int Wi = dst.Width(), Hi = dst.Height();
  const std::size_t n = static_cast<std::size_t>(W) * C;
  std::vector<Acc> acc(n);
  const int lastKx = W - (Wi - 1) * kx;
  for (int by = 0; by < Hi; ++by) {
    const int y0 = by * ky, y1 = by == Hi - 1 ? H : y0 + ky;
    {
      const std::uint8_t* s = src.Scanline(y0);
      for (std::size_t i = 0; i < n; ++i) acc[i] = s[i];
    }
    for (int y = y0 + 1; y < y1; ++y) {
      const std::uint8_t* s = src.Scanline(y);
      for (std::size_t i = 0; i < n; ++i) acc[i] = static_cast<Acc>(acc[i] + s[i]);
    }
    const auto rows = static_cast<std::uint32_t>(y1 - y0);
    std::uint8_t* d = dst.Scanline(by);
    const Acc* a = averageFullBlocks<C>(acc.data(), d, Wi - 1, kx, Divisor(rows * static_cast<std::uint32_t>(kx)));
    averageBlocks<C, 0>(a, d + static_cast<std::size_t>(Wi - 1) * C, 1, lastKx,
                        Divisor(rows * static_cast<std::uint32_t>(lastKx)));
  }
}

template <int C>
void boxReduceChannels(const TIEBitmap& src, TIEBitmap& dst, int kx, int ky) {
  // The tallest block has fewer than 2 * ky rows; 16-bit column sums hold up to 257 rows.
  if (2 * ky - 1 <= 257)
    boxReduce<C, std::uint16_t>(src, dst, kx, ky);
  else
    boxReduce<C, std::uint32_t>(src, dst, kx, ky);
}

bool isByteFormat(TIEPixelFormat f) { return f == ie24RGB || f == ie8g || f == ie32RGB || f == ieCMYK; }

int channelsOf(TIEPixelFormat f) { return f == ie8g ? 1 : f == ie24RGB ? 3 : 4; }

// The triangle filter's weights along one axis, as the engine computes them (support widened
// by the reduction, normalised over the pixels inside the image), but every output sample gets
// the same number of taps: windows that would run past the end start earlier with leading
// zero weights. The fixed count keeps the inner loops short and branch-free.
struct TriangleAxis {
  int taps = 0;
  std::vector<int> first;
  std::vector<std::int16_t> weights;  // taps per output sample, 14-bit, each set adds up to 1 << 14
};

constexpr int kWeightBits = 14;

TriangleAxis triangleAxis(int size, int newSize) {
  const double scale = static_cast<double>(newSize) / size;
  const double stretch = std::min(scale, 1.0);
  const double support = 1.0 / stretch;
  std::vector<int> lo(newSize), count(newSize);
  std::vector<std::vector<double>> raw(newSize);
  int taps = 1;
  for (int i = 0; i < newSize; ++i) {
    const double center = (i + 0.5) / scale - 0.5;
    const int a = std::max(static_cast<int>(std::floor(center - support)), 0);
    const int b = std::min(static_cast<int>(std::ceil(center + support)), size - 1);
    // Trim the zero weights at both ends, so that the count is the kernel's true width.
    std::vector<double> w;
    int firstNonZero = -1;
    double sum = 0;
    for (int s = a; s <= b; ++s) {
      const double v = std::max(0.0, 1.0 - std::abs(s - center) * stretch);
      if (v <= 0 && firstNonZero < 0) continue;
      if (firstNonZero < 0) firstNonZero = s;
      w.push_back(v);
      sum += v;
    }
    while (!w.empty() && w.back() <= 0) w.pop_back();
    if (w.empty() || sum < 1e-12) {  // no sample under the kernel: the nearest one
      firstNonZero = std::clamp(static_cast<int>(std::lround(center)), 0, size - 1);
      w.assign(1, 1.0);
      sum = 1;
    }
    for (double& v : w) v /= sum;
    lo[i] = firstNonZero;
    count[i] = static_cast<int>(w.size());
    raw[i] = std::move(w);
    taps = std::max(taps, count[i]);
  }
  TriangleAxis ax;
  ax.taps = std::min(taps, size);
  ax.first.resize(newSize);
  ax.weights.assign(static_cast<std::size_t>(newSize) * ax.taps, 0);
  for (int i = 0; i < newSize; ++i) {
    const int first = std::min(lo[i], size - ax.taps);
    ax.first[i] = first;
    std::int16_t* out = &ax.weights[static_cast<std::size_t>(i) * ax.taps + (lo[i] - first)];
    // Rounding the running sum keeps every set at exactly 1 << 14: a flat image stays flat.
    double running = 0;
    long prev = 0;
    for (int k = 0; k < count[i]; ++k) {
      running += raw[i][k];
      const long now = k == count[i] - 1 ? (1L << kWeightBits) : std::lround(running * (1 << kWeightBits));
      out[k] = static_cast<std::int16_t>(now - prev);
      prev = now;
    }
  }
  return ax;
}

// One source row filtered horizontally into value * 64; the tap count known at compile time
// (T > 0) for the usual small windows, so that the loop unrolls.
template <int C, int T>
void filterRowWith(const std::uint8_t* s, std::int16_t* m, const TriangleAxis& ax, int width) {
  const int taps = T > 0 ? T : ax.taps;
  const std::int16_t* w = ax.weights.data();
  for (int x = 0; x < width; ++x, m += C, w += taps) {
    const std::uint8_t* p = s + static_cast<std::size_t>(ax.first[x]) * C;
    std::int32_t a[C] = {};
    for (int k = 0; k < taps; ++k, p += C)
      for (int c = 0; c < C; ++c) a[c] += p[c] * w[k];
    for (int c = 0; c < C; ++c) m[c] = static_cast<std::int16_t>((a[c] + 128) >> 8);
  }
}

template <int C>
void filterRow(const std::uint8_t* s, std::int16_t* m, const TriangleAxis& ax, int width) {
  switch (ax.taps) {
    case 1: return filterRowWith<C, 1>(s, m, ax, width);
    case 2: return filterRowWith<C, 2>(s, m, ax, width);
    case 3: return filterRowWith<C, 3>(s, m, ax, width);
    case 4: return filterRowWith<C, 4>(s, m, ax, width);
    case 5: return filterRowWith<C, 5>(s, m, ax, width);
    case 6: return filterRowWith<C, 6>(s, m, ax, width);
    case 7: return filterRowWith<C, 7>(s, m, ax, width);
    case 8: return filterRowWith<C, 8>(s, m, ax, width);
    default: return filterRowWith<C, 0>(s, m, ax, width);
  }
}

// Separable triangle filtering of C byte channels, horizontal pass first into a ring of 16-bit
// rows (value * 64) as tall as the vertical window; every source row is filtered once.
// sink(y, row) receives each finished output row of width * C bytes.
template <int C, class Sink>
void triangleResize(const TIEBitmap& src, int width, int height, Sink&& sink) {
  const TriangleAxis ax = triangleAxis(src.Width(), width);
  const TriangleAxis ay = triangleAxis(src.Height(), height);
  const int ty = ay.taps;
  const std::size_t n = static_cast<std::size_t>(width) * C;
  std::vector<std::int16_t> ring(n * ty);
  std::vector<std::int32_t> acc(n);
  std::vector<std::uint8_t> row(n);
  int next = 0;  // first source row not filtered yet
  for (int i = 0; i < height; ++i) {
    const int fy = ay.first[i];
    next = std::max(next, fy);
    for (; next < fy + ty; ++next) {
      const std::uint8_t* s = src.Scanline(next);
      std::int16_t* m = &ring[static_cast<std::size_t>(next % ty) * n];
      filterRow<C>(s, m, ax, width);
    }
    const std::int16_t* w = &ay.weights[static_cast<std::size_t>(i) * ty];
    {
      const std::int16_t* m = &ring[static_cast<std::size_t>(fy % ty) * n];
      const std::int32_t w0 = w[0];
      for (std::size_t e = 0; e < n; ++e) acc[e] = m[e] * w0;
    }
    for (int k = 1; k < ty; ++k) {
      const std::int16_t* m = &ring[static_cast<std::size_t>((fy + k) % ty) * n];
      const std::int32_t wk = w[k];
      for (std::size_t e = 0; e < n; ++e) acc[e] += m[e] * wk;
    }
    // Weights are never negative, so the result stays within 0 .. 255 * 2^20.
    for (std::size_t e = 0; e < n; ++e) row[e] = static_cast<std::uint8_t>((acc[e] + (1 << 19)) >> 20);
    sink(i, row.data());
  }
}

template <class Fn>
void withChannels(int channels, Fn&& fn) {
  switch (channels) {
    case 1: fn(std::integral_constant<int, 1>{}); break;
    case 3: fn(std::integral_constant<int, 3>{}); break;
    default: fn(std::integral_constant<int, 4>{}); break;
  }
}

// The reduction of a byte-format bitmap's pixels (C channels) and of an alpha channel alike:
// blocks first when the factor is large enough, then the triangle filter to the exact size.
template <int C, class Sink>
void reduceBytes(const TIEBitmap& src, int width, int height, int kx, int ky, Sink&& sink) {
  if (kx == 1 && ky == 1) return triangleResize<C>(src, width, height, sink);
  TIEBitmap blocks(src.Width() / kx, src.Height() / ky, src.PixelFormat());
  boxReduceChannels<C>(src, blocks, kx, ky);
  triangleResize<C>(blocks, width, height, sink);
}

// Half the factor each way: what is left for the triangle filter is a reduction of 2 to 4,
// where its few taps still weigh every pixel.
void blockSize(const TIEBitmap& source, int width, int height, int& kx, int& ky) {
  kx = std::max(1, source.Width() / width / 2);
  ky = std::max(1, source.Height() / height / 2);
  while (std::int64_t(kx) * ky * 4 > kMaxBlockPixels) (kx >= ky ? kx : ky) /= 2;
}

}  // namespace

TIEBitmap IEReduceForView(const TIEBitmap& source, int width, int height) {
  TIEBitmap out;
  if (source.empty() || width < 1 || height < 1) return out;
  TIEBitmap::checkSize(width, height, ie24RGB);
  TIEBitmap converted;
  const TIEBitmap* src = &source;
  if (!isByteFormat(source.PixelFormat())) {
    converted = source.copy();
    const TIEPixelFormat f = source.PixelFormat();
    IEConvertPixelFormat(converted, f == ie1g || f == ie16g ? ie8g : ie24RGB);
    src = &converted;
  }
  int kx = 1, ky = 1;
  blockSize(*src, width, height, kx, ky);
  out.allocate(width, height, src->PixelFormat());
  withChannels(channelsOf(src->PixelFormat()), [&](auto channels) {
    constexpr int C = decltype(channels)::value;
    reduceBytes<C>(*src, width, height, kx, ky, [&](int y, const std::uint8_t* row) {
      std::copy_n(row, static_cast<std::size_t>(width) * C, out.Scanline(y));
    });
  });
  if (const TIEBitmap* alpha = src->AlphaChannelOrNull()) {
    TIEBitmap& a = out.AlphaChannel();
    reduceBytes<1>(*alpha, width, height, kx, ky,
                   [&](int y, const std::uint8_t* row) { std::copy_n(row, width, a.Scanline(y)); });
  }
  return out;
}

QImage IEReducedViewImage(const TIEBitmap& source, int width, int height) {
  if (source.empty() || width < 1 || height < 1) return {};
  // A photo, the common case: filtered straight into the image the view paints.
  if (source.PixelFormat() == ie24RGB && !source.HasAlphaChannel()) {
    TIEBitmap::checkSize(width, height, ie24RGB);
    QImage image = IENewPaintImage(width, height, false);
    if (image.isNull()) return {};
    int kx = 1, ky = 1;
    blockSize(source, width, height, kx, ky);
    reduceBytes<3>(source, width, height, kx, ky, [&](int y, const std::uint8_t* p) { IEWritePaintRow(image, y, p); });
    return image;
  }
  const TIEBitmap reduced = IEReduceForView(source, width, height);
  const TIEBitmap* alpha = reduced.AlphaChannelOrNull();
  if (reduced.PixelFormat() != ie24RGB || !alpha)
    return IEBitmapToQImage(reduced).convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
  QImage image = IENewPaintImage(width, height, true);
  if (image.isNull()) return {};
  for (int y = 0; y < height; ++y) IEWritePaintRow(image, y, reduced.Scanline(y), alpha->Scanline(y));
  return image;
}

}  // namespace pictaro
