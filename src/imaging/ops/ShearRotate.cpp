// Rotation by three shears (horizontal, vertical, horizontal) with integer weights of 1/4096.
//
// Each pass moves whole rows or columns by a whole number of pixels and mixes every pixel with
// the one before it by the fractional rest of the shift. The weights and the rounding are kept
// exactly as they are, quirks included: in pass 1 the weight of the previous pixel is truncated
// and goes negative when the shift was rounded up, and in passes 2 and 3 a pixel is mixed with
// the background rather than with a neighbour that fell outside the result.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "imaging/Orientation.h"
#include "imaging/PixelConvert.h"
#include "imaging/Progress.h"
#include "imaging/ops/Geometry.h"
#include "imaging/ops/OpsCommon.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictaro {

namespace {

constexpr int kOne = 4096;

// (p * J + q * K + 2048) / 4096, limited to 0 .. 255. The division truncates; a negative
// numerator gives at most 0 that way and below 0 with the arithmetic shift, and the limit makes
// both 0, so the shift yields the same byte.
inline std::uint8_t mix(int p, int q, int j, int k) { return IELimit((p * j + q * k + 2048) >> 12); }

// out[i] = mix(prev[i], cur[i]) for n bytes; the weights are the same for every byte.
void mixBytes(const std::uint8_t* prev, const std::uint8_t* cur, std::uint8_t* out, std::size_t n, int j, int k) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // pmaddwd forms p * J + q * K exactly from 16-bit pairs; the two saturating packs are the limit.
  const __m128i weights = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(k) << 16) | (j & 0xFFFF)));
  const __m128i half = _mm_set1_epi32(2048);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
    const __m128i pl = _mm_unpacklo_epi8(p, zero), ph = _mm_unpackhi_epi8(p, zero);
    const __m128i ql = _mm_unpacklo_epi8(q, zero), qh = _mm_unpackhi_epi8(q, zero);
    __m128i a0 = _mm_madd_epi16(_mm_unpacklo_epi16(pl, ql), weights);
    __m128i a1 = _mm_madd_epi16(_mm_unpackhi_epi16(pl, ql), weights);
    __m128i a2 = _mm_madd_epi16(_mm_unpacklo_epi16(ph, qh), weights);
    __m128i a3 = _mm_madd_epi16(_mm_unpackhi_epi16(ph, qh), weights);
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, half), 12);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, half), 12);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, half), 12);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, half), 12);
    const __m128i lo = _mm_packs_epi32(a0, a1), hi = _mm_packs_epi32(a2, a3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = mix(prev[i], cur[i], j, k);
}

template <int C>
void fillPixels(std::uint8_t* out, int count, const std::uint8_t* bg) {
  if (count <= 0) return;
  if constexpr (C == 1) {
    std::memset(out, bg[0], static_cast<std::size_t>(count));
  } else {
    for (int i = 0; i < count; ++i, out += C) std::memcpy(out, bg, C);
  }
}

// One row of a horizontal shear: input pixel x goes to out[offset + x] mixed with the input pixel
// before it; the first pixel that lands inside the row is mixed with the background instead, as
// is the background with the last pixel when J > 0 and there is room after it. Everything else
// is background. Pass 1's targets always lie inside its row, so this serves passes 1 and 3.
template <int C>
void shearRow(const std::uint8_t* in, int count, std::uint8_t* out, int outLen, int offset, int j,
              const std::uint8_t* bg) {
  const int k = kOne - j;
  const int x0 = std::max(0, -offset);
  const int x1 = std::min(count, outLen - offset);
  if (x1 <= x0) {
    fillPixels<C>(out, outLen, bg);
    return;
  }
  fillPixels<C>(out, offset + x0, bg);
  std::uint8_t* o = out + static_cast<std::ptrdiff_t>(offset + x0) * C;
  const std::uint8_t* q = in + static_cast<std::ptrdiff_t>(x0) * C;
  for (int c = 0; c < C; ++c) o[c] = mix(bg[c], q[c], j, k);
  mixBytes(q, q + C, o + C, static_cast<std::size_t>(x1 - x0 - 1) * C, j, k);
  int end = offset + x1;
  if (j > 0 && offset + count < outLen) {
    const std::uint8_t* last = in + static_cast<std::ptrdiff_t>(count - 1) * C;
    std::uint8_t* t = out + static_cast<std::ptrdiff_t>(end) * C;
    for (int c = 0; c < C; ++c) t[c] = mix(last[c], bg[c], j, k);
    ++end;
  }
  fillPixels<C>(out + static_cast<std::ptrdiff_t>(end) * C, outLen - end, bg);
}

// out[i] = mix(prev[i], cur[i]) for n bytes with weights of their own: jk[i] holds J in its low
// and K in its high 16 bits.
void mixBytesWeighted(const std::uint8_t* prev, const std::uint8_t* cur, std::uint8_t* out, std::size_t n,
                      const std::uint32_t* jk) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi32(2048);
  const __m128i zero = _mm_setzero_si128();
  auto weights = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(jk + at)); };
  for (; i + 16 <= n; i += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
    const __m128i pl = _mm_unpacklo_epi8(p, zero), ph = _mm_unpackhi_epi8(p, zero);
    const __m128i ql = _mm_unpacklo_epi8(q, zero), qh = _mm_unpackhi_epi8(q, zero);
    __m128i a0 = _mm_madd_epi16(_mm_unpacklo_epi16(pl, ql), weights(i));
    __m128i a1 = _mm_madd_epi16(_mm_unpackhi_epi16(pl, ql), weights(i + 4));
    __m128i a2 = _mm_madd_epi16(_mm_unpacklo_epi16(ph, qh), weights(i + 8));
    __m128i a3 = _mm_madd_epi16(_mm_unpackhi_epi16(ph, qh), weights(i + 12));
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, half), 12);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, half), 12);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, half), 12);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, half), 12);
    const __m128i lo = _mm_packs_epi32(a0, a1), hi = _mm_packs_epi32(a2, a3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i)
    out[i] = mix(prev[i], cur[i], static_cast<std::int16_t>(jk[i] & 0xFFFF), static_cast<int>(jk[i] >> 16));
}

// Pass 2: column x of `in` (m x H) moves down by off[x] rows into `out` (m x V), each pixel mixed
// with the one above it by the column's weight jw[x].
//
// Seen from the result, output row r of column x mixes S(r - 1) and S(r), where S(r) is input
// row r - off[x] when that exists and the background otherwise: rows that land above the result
// are never looked at, so the first pixel inside is mixed with the background, as it must be.
// The one exception is the pixel after the column's end, which only a positive weight mixes.
// The columns' rows are gathered into a small contiguous buffer per block of columns, output row
// by output row, and then mixed like a row.
// Its progress counts out.Height() units from `done` of `total`.
template <int C>
void shearColumns(const TIEBitmap& in, TIEBitmap& out, const std::vector<int>& off, const std::vector<int>& jw,
                  const std::uint8_t* bg, long long done, long long total) {
  const int m = in.Width(), H = in.Height(), V = out.Height();
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(in.rowBytes());
  const std::uint8_t* base = in.Scanline(0);
  constexpr int kBlock = 128, kAhead = 12;
  std::vector<std::ptrdiff_t> colOffset(static_cast<std::size_t>(m));
  std::vector<std::uint32_t> jk(static_cast<std::size_t>(m) * C);
  for (int x = 0; x < m; ++x) {
    colOffset[x] = static_cast<std::ptrdiff_t>(x) * C - off[x] * stride;
    const std::uint32_t w = (static_cast<std::uint32_t>(kOne - jw[x]) << 16) | (jw[x] & 0xFFFF);
    for (int c = 0; c < C; ++c) jk[static_cast<std::size_t>(x) * C + c] = w;
  }
  std::vector<std::uint8_t> rowA(kBlock * C), rowB(kBlock * C);

  for (int bx = 0; bx < m; bx += kBlock) {
    IEProgress(done + static_cast<long long>(bx) * V / m, total);
    const int ex = std::min(m, bx + kBlock);
    const std::size_t bytes = static_cast<std::size_t>(ex - bx) * C;
    // Rows where every column of the block finds its input row.
    int fastFrom = 0, fastTo = V;
    for (int x = bx; x < ex; ++x) {
      fastFrom = std::max(fastFrom, off[x]);
      fastTo = std::min(fastTo, off[x] + H);
    }
    std::uint8_t* prev = rowA.data();
    std::uint8_t* cur = rowB.data();
    fillPixels<C>(prev, ex - bx, bg);
    for (int r = 0; r < V; ++r) {
      const std::uint8_t* row = base + r * stride;
      std::uint8_t* g = cur;
      if (r >= fastFrom && r < fastTo) {
        // The block reads along a diagonal, which no hardware prefetcher follows: ask for the
        // lines a few rows ahead (every 8th column meets each line of 64 bytes).
        if (r + kAhead < fastTo)
          for (int x = bx; x < ex; x += 8) __builtin_prefetch(row + kAhead * stride + colOffset[x]);
        for (int x = bx; x < ex; ++x, g += C) std::memcpy(g, row + colOffset[x], C);
      } else {
        for (int x = bx; x < ex; ++x, g += C) {
          const int y = r - off[x];
          std::memcpy(g, y >= 0 && y < H ? row + colOffset[x] : bg, C);
        }
      }
      mixBytesWeighted(prev, cur, out.Scanline(r) + static_cast<std::ptrdiff_t>(bx) * C, bytes,
                       jk.data() + static_cast<std::size_t>(bx) * C);
      std::swap(prev, cur);
    }
    for (int x = bx; x < ex; ++x) {
      const int r = off[x] + H;
      if (jw[x] <= 0 && r >= 0 && r < V) std::memcpy(out.Scanline(r) + static_cast<std::ptrdiff_t>(x) * C, bg, C);
    }
  }
}

template <int C>
TIEBitmap shearPasses(const TIEBitmap& src, const TIEShearPlan& p, bool antialias, const std::uint8_t* bg) {
  const TIEPixelFormat format = src.PixelFormat();
  const int W = p.W, H = p.H;
  const bool positive = p.residual > 0;

  // Without antialiasing every weight of the previous pixel is 0: the pixels are only moved.
  // Progress in rows of the three passes, pass 2's by blocks of columns.
  const long long total = static_cast<long long>(H) + 2LL * p.V;
  TIEBitmap pass1(p.m, H, format);
  for (int y = 0; y < H; ++y) {
    IEProgress(y, total);
    const double X = positive ? p.t * y : p.t * (H - y);
    const int n = IERound(X);
    const int j = antialias ? IETrunc((X - n) * kOne) : 0;
    shearRow<C>(src.Scanline(y), W, pass1.Scanline(y), p.m, n, j, bg);
  }

  std::vector<int> off(static_cast<std::size_t>(p.m)), jw(static_cast<std::size_t>(p.m));
  for (int x = 0; x < p.m; ++x) {
    const double X = positive ? p.s * (p.m - x) : p.s * x;
    const int Y = IERound(X);
    jw[x] = antialias ? IERound((X - Y) * kOne) : 0;
    off[x] = Y - p.h;
  }
  TIEBitmap pass2(p.m, p.V, format);
  shearColumns<C>(pass1, pass2, off, jw, bg, H, total);
  pass1.clear();

  TIEBitmap result(p.F, p.V, format);
  for (int y = 0; y < p.V; ++y) {
    IEProgress(H + p.V + y, total);
    const double X = positive ? p.t * y : p.t * (p.V - y);
    const int Z = IERound(X);
    const int j = antialias ? IERound((X - Z) * kOne) : 0;
    shearRow<C>(pass2.Scanline(y), p.m, result.Scanline(y), p.F, Z - p.w, j, bg);
  }
  return result;
}

}  // namespace

TIEShearPlan IEShearRotatePlan(int width, int height, double angle) {
  TIEShearPlan p;
  // An angle whose thousandths overflow has no meaningful remainder left: take it as whole turns.
  const double thousandths = std::trunc(angle * 1000);
  const double a = std::isfinite(thousandths) ? std::fmod(thousandths, 360000.0) : 0;
  double c = a / 1000;
  while (c > 45) {
    ++p.quarterTurns;
    c -= 90;
  }
  while (c < -45) {
    --p.quarterTurns;
    c += 90;
  }
  p.residual = c;
  const bool across = p.quarterTurns % 2 != 0;
  p.W = across ? height : width;
  p.H = across ? width : height;
  if (c == 0) return p;
  const double theta = c * std::numbers::pi / 180;
  p.t = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
  p.s = std::fabs(std::sin(theta));
  p.m = IERound(p.H * p.t + p.W + 1);
  p.h = IERound((p.m - p.W) * p.s);
  p.v = IERound(p.m * p.s + p.H + 1);
  p.w = IERound((p.v - p.H - p.h) * p.t);
  p.V = p.v - 2 * p.h;
  p.F = IERound(p.V * p.t + p.m + 1 - 2 * p.w);
  return p;
}

void IEShearRotate(TIEBitmap& bitmap, double angle, bool antialias, TRGB background) {
  if (bitmap.empty()) return;
  bitmap.RemoveAlphaChannel();
  const TIEShearPlan plan = IEShearRotatePlan(bitmap.Width(), bitmap.Height(), angle);
  if (plan.residual != 0) {
    // Before the quarter turns change anything.
    TIEBitmap::checkSize(plan.m, plan.H, bitmap.PixelFormat());
    TIEBitmap::checkSize(plan.m, plan.V, bitmap.PixelFormat());
    TIEBitmap::checkSize(plan.F, plan.V, bitmap.PixelFormat());
  }
  // Net quarter turns: 1 counter-clockwise (orientation 8), 2 a half turn (3), 3 clockwise (6).
  static constexpr int kOrientation[4] = {1, 8, 3, 6};
  IEApplyOrientation(bitmap, kOrientation[((plan.quarterTurns % 4) + 4) % 4]);
  if (plan.residual == 0) return;
  if (bitmap.PixelFormat() == ie24RGB) {
    const std::uint8_t bg[3] = {background.b, background.g, background.r};
    bitmap = shearPasses<3>(bitmap, plan, antialias, bg);
  } else if (bitmap.PixelFormat() == ie8g) {
    const std::uint8_t bg[1] = {IEGray(background.r, background.g, background.b)};
    bitmap = shearPasses<1>(bitmap, plan, antialias, bg);
  }
}

}  // namespace pictaro
