/*
 * Resizes bitmaps. ResampleTo works out the target size with IEResampleSize, allocates a bitmap in
 * the format chosen by resultFormat, and fills it through resamplePixels. That dispatches to a
 * nearest-pixel stretch (rfNone), a black/white projection, a 1-bit rule, the separable
 * fixed-point fast linear resizer, or IEKernelFilter, converting the source first where the filter
 * needs it. The alpha channel is resized separately by resampleAlpha with a matching rule.
 * Resample runs ResampleTo on the processor's image and then swaps the result in as one undoable
 * whole-image operation.
 */
#include "imaging/ops/Resample.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/PixelConvert.h"

namespace pictaro {

namespace {

// ---- Exact division of box sums --------------------------------------------------------------

// floor(sum / count) as (sum * mul) >> shift for every sum up to 255 * count: with
// count < 2^L, 2^shift = 2^(2L + 8) >= 255 * count^2, which keeps the rounding-up error of
// mul below one step; sum * mul stays under 2^58.
struct Reciprocal {
  // The multiplier: 2^shift divided by the count, rounded up.
  std::uint64_t mul = 1;
  int shift = 0;
};

// bits ends as the smallest L with 2^L > count. For count 3 that is L = 2, so shift = 12 and mul =
// 4098 / 3 = 1366. The largest sum, 765, gives 765 * 1366 >> 12 = 255, which is floor(765 / 3).
Reciprocal reciprocalOf(std::uint32_t count) {
  int bits = 0;
  while ((std::uint64_t(1) << bits) <= count) ++bits;
  Reciprocal r;
  r.shift = 2 * bits + 8;
  r.mul = ((std::uint64_t(1) << r.shift) + count - 1) / count;
  return r;
}

// The caller must keep sum within 255 times the count that r was built for; above that the floor
// is no longer guaranteed.
inline std::uint32_t divide(std::uint64_t sum, const Reciprocal& r) {
  return static_cast<std::uint32_t>((sum * r.mul) >> r.shift);
}

// ---- Fast linear ------------------------------------------------------------------------------

constexpr int kFracBits = 17;
// 2^17, the value of a whole step at kFracBits fraction bits.
constexpr double kFracOne = 131072.0;

// One direction of the fast linear resizer. Interpolating: out = p0 + (p1 - p0) * frac >> 17.
// Averaging: the box p0 .. p1 inclusive.
struct LinearAxis {
  // True when upsizing, or when the caller forces interpolation; otherwise each output pixel
  // averages a box.
  bool interpolate = false;
  // Per output index: the first source pixel, then the second pixel or the last pixel of the box
  // (inclusive), then the fraction in 1/131072 steps.
  std::vector<int> p0, p1, frac;
  // One exact divider per box; this is filled only in averaging mode.
  std::vector<Reciprocal> inv;
};

LinearAxis linearAxis(int size, int newSize, bool alwaysInterpolate, double boxEpsilon) {
  LinearAxis a;
  const double scale = static_cast<double>(newSize) / size;
  // A scale of exactly 1 averages, with every box a single pixel.
  a.interpolate = alwaysInterpolate || scale > 1;
  a.p0.resize(newSize);
  a.p1.resize(newSize);
  a.frac.resize(newSize);
  if (!a.interpolate) a.inv.resize(newSize);
  for (int j = 0; j < newSize; ++j) {
    // The output pixel's left edge is mapped back to source coordinates. x0 is capped at size - 1
    // so the read stays inside the row.
    const double pos = j / scale;
    const int x0 = std::min(static_cast<int>(pos), size - 1);
    a.p0[j] = x0;
    a.frac[j] = static_cast<int>((pos - x0) * kFracOne);
    if (a.interpolate) {
      a.p1[j] = std::min(x0 + 1, size - 1);
    } else {
      // The box ends at the next output pixel's start, so neighbouring boxes share their edge
      // pixel. Downsizing 4 to 2 gives the boxes 0..2 and 2..2. The epsilon lets a quotient that
      // lands a hair below a whole number still truncate to it; rows use 0.
      const int x1 = static_cast<int>(std::min(j + 1, newSize - 1) / scale + boxEpsilon);
      a.p1[j] = std::clamp(x1, x0, size - 1);
      a.inv[j] = reciprocalOf(static_cast<std::uint32_t>(a.p1[j] - x0 + 1));
    }
  }
  return a;
}

template <int C>
void linearRow(const std::uint8_t* src, std::uint8_t* dst, const LinearAxis& ax, int newWidth) {
  const int* p0 = ax.p0.data();
  const int* p1 = ax.p1.data();
  if (ax.interpolate) {
    const int* frac = ax.frac.data();
    for (int j = 0; j < newWidth; ++j, dst += C) {
      const std::uint8_t* a = src + static_cast<std::size_t>(p0[j]) * C;
      const std::uint8_t* b = src + static_cast<std::size_t>(p1[j]) * C;
      const int f = frac[j];
      // A negative difference shifts toward minus infinity, so each result stays between a[c] and
      // b[c]. The largest product, 255 * 131071, fits in an int.
      for (int c = 0; c < C; ++c) dst[c] = static_cast<std::uint8_t>(a[c] + (((b[c] - a[c]) * f) >> kFracBits));
    }
    return;
  }
  const Reciprocal* inv = ax.inv.data();
  for (int j = 0; j < newWidth; ++j, dst += C) {
    // Each sum is at most 255 times the box width, which stays far below 2^32.
    std::uint32_t sum[C] = {};
    const std::uint8_t* p = src + static_cast<std::size_t>(p0[j]) * C;
    const std::uint8_t* end = src + static_cast<std::size_t>(p1[j] + 1) * C;
    for (; p < end; p += C)
      for (int c = 0; c < C; ++c) sum[c] += p[c];
    for (int c = 0; c < C; ++c) dst[c] = static_cast<std::uint8_t>(divide(sum[c], inv[j]));
  }
}

// The two separable passes. The work image of new width x old height is produced row by row on
// demand: averaging boxes share only their edge row and interpolation reads two neighbouring
// rows, so a cache of the two latest rows computes every row once and keeps memory small.
// load(y) gives source row y as C-byte pixels; out(i) the buffer for result row i, and
// commit(i) is called when it is filled.
template <int C, class Load, class Out, class Commit>
void fastLinear(int W, int H, int newW, int newH, bool alwaysInterpolate, Load load, Out out, Commit commit) {
  // The columns are resampled first, inside workRow, and the rows afterwards from the cached
  // column results.
  const LinearAxis cols = linearAxis(W, newW, alwaysInterpolate, 1e-10);
  const LinearAxis rows = linearAxis(H, newH, alwaysInterpolate, 0.0);
  const std::size_t n = static_cast<std::size_t>(newW) * C;
  std::vector<std::uint8_t> cache(2 * n);
  // The source row held by each slot; -1 means empty. older names the slot that the next miss
  // overwrites.
  int cached[2] = {-1, -1};
  int older = 0;
  // A hit makes the other slot the older one, so the row just returned survives the next miss.
  auto workRow = [&](int y) -> const std::uint8_t* {
    for (int s = 0; s < 2; ++s)
      if (cached[s] == y) {
        older = 1 - s;
        return cache.data() + s * n;
      }
    const int s = older;
    linearRow<C>(load(y), cache.data() + s * n, cols, newW);
    cached[s] = y;
    older = 1 - s;
    return cache.data() + s * n;
  };
  // Per-byte row sums, needed only when rows are averaged.
  std::vector<std::uint32_t> sum(rows.interpolate ? 0 : n);
  for (int i = 0; i < newH; ++i) {
    std::uint8_t* dst = out(i);
    if (rows.interpolate) {
      const int f = rows.frac[i];
      const std::uint8_t* a = workRow(rows.p0[i]);
      // A zero fraction, or a pair clamped to the same last row, needs no second row, so the
      // second row is not loaded.
      if (f == 0 || rows.p1[i] == rows.p0[i]) {
        std::memcpy(dst, a, n);
      } else {
        const std::uint8_t* b = workRow(rows.p1[i]);  // a was used last: b never takes its slot
        for (std::size_t k = 0; k < n; ++k)
          dst[k] = static_cast<std::uint8_t>(a[k] + (((b[k] - a[k]) * f) >> kFracBits));
      }
    } else {
      // The sums restart for every output row, and the edge row shared with the previous box comes
      // from the cache.
      std::fill(sum.begin(), sum.end(), 0u);
      for (int y = rows.p0[i]; y <= rows.p1[i]; ++y) {
        const std::uint8_t* r = workRow(y);
        for (std::size_t k = 0; k < n; ++k) sum[k] += r[k];
      }
      const Reciprocal inv = rows.inv[i];
      for (std::size_t k = 0; k < n; ++k) dst[k] = static_cast<std::uint8_t>(divide(sum[k], inv));
    }
    commit(i);
  }
}

// Byte images (ie24RGB with C = 3, an alpha channel with C = 1) into a bitmap of the same
// format and the new size.
template <int C>
void fastLinearBytes(const TIEBitmap& src, TIEBitmap& dst) {
  // alwaysInterpolate is false, so downsizing averages boxes. commit has nothing to do because out
  // writes straight into dst.
  fastLinear<C>(
      src.Width(), src.Height(), dst.Width(), dst.Height(), false, [&](int y) { return src.Scanline(y); },
      [&](int i) { return dst.Scanline(i); }, [](int) {});
}

// ---- 1-bit sources ------------------------------------------------------------------------------

void unpackBits(const std::uint8_t* src, std::uint8_t* dst, int width) {
  // Bits are read most significant first; a set bit becomes 255.
  for (int x = 0; x < width; ++x) dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
}

void grayTo24(const std::uint8_t* gray, std::uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = gray[x];
}

// The 1-bit rules: interpolation between 0 and 255 when either factor is at least 1, otherwise a
// count of the white pixels in overlapping boxes. The result is 24-bit gray.
void resampleBits(const TIEBitmap& src, TIEBitmap& dst) {
  const int W = src.Width(), H = src.Height(), newW = dst.Width(), newH = dst.Height();
  const double sx = static_cast<double>(newW) / W, sy = static_cast<double>(newH) / H;
  // If either factor is at least 1, both axes interpolate, with each bit unpacked to 0 or 255. The
  // result goes into a single gray row and is then expanded to 24 bits.
  if (sx >= 1 || sy >= 1) {
    std::vector<std::uint8_t> in(W), gray(newW);
    fastLinear<1>(
        W, H, newW, newH, true,
        [&](int y) {
          unpackBits(src.Scanline(y), in.data(), W);
          return in.data();
        },
        [&](int) { return gray.data(); }, [&](int i) { grayTo24(gray.data(), dst.Scanline(i), newW); });
    return;
  }
  const double e = static_cast<double>(W) / newW, f = static_cast<double>(H) / newH;
  std::vector<int> xa(newW), xb(newW);
  for (int k = 0; k < newW; ++k) {
    // The box spans the output pixel's centre plus or minus half a step, clamped to the image.
    xa[k] = std::clamp(static_cast<int>(e * k - e / 2), 0, W - 1);
    xb[k] = std::clamp(static_cast<int>(e / 2 + e * k), 0, W - 1);
  }
  std::vector<std::uint32_t> column(W);
  // prefix[x] counts the white pixels in columns 0..x-1 over the box rows, so each box's total
  // takes one subtraction.
  std::vector<std::uint64_t> prefix(static_cast<std::size_t>(W) + 1);
  std::vector<std::uint8_t> gray(newW);
  for (int j = 0; j < newH; ++j) {
    const int ya = std::clamp(static_cast<int>(f * j - f / 2), 0, H - 1);
    const int yb = std::clamp(static_cast<int>(static_cast<int>(f) / 2.0 + f * j), 0, H - 1);
    std::fill(column.begin(), column.end(), 0u);
    for (int y = ya; y <= yb; ++y) {
      const std::uint8_t* row = src.Scanline(y);
      for (int x = 0; x < W; ++x) column[x] += (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    for (int x = 0; x < W; ++x) prefix[x + 1] = prefix[x] + column[x];
    const std::uint64_t rowsInBox = static_cast<std::uint64_t>(yb - ya + 1);
    for (int k = 0; k < newW; ++k) {
      const std::uint64_t white = prefix[xb[k] + 1] - prefix[xa[k]];
      // The count is scaled to 0..255 and floored. For example, 3 white pixels in a 2 x 2 box give
      // 3 * 255 / 4 = 191.
      gray[k] = static_cast<std::uint8_t>(white * 255 / (rowsInBox * static_cast<std::uint64_t>(xb[k] - xa[k] + 1)));
    }
    grayTo24(gray.data(), dst.Scanline(j), newW);
  }
}

// ---- Plain stretch ------------------------------------------------------------------------------

// Source index under the centre of each output pixel.
std::vector<int> nearestMap(int size, int newSize) {
  std::vector<int> m(newSize);
  for (int j = 0; j < newSize; ++j)
    m[j] = static_cast<int>((2 * static_cast<std::int64_t>(j) + 1) * size / (2 * static_cast<std::int64_t>(newSize)));
  return m;
}

template <int B>
void stretchRow(const std::uint8_t* src, std::uint8_t* dst, const int* map, int newW) {
  for (int j = 0; j < newW; ++j, dst += B) std::memcpy(dst, src + static_cast<std::size_t>(map[j]) * B, B);
}

void stretch(const TIEBitmap& src, TIEBitmap& dst) {
  const std::vector<int> cols = nearestMap(src.Width(), dst.Width());
  const std::vector<int> rows = nearestMap(src.Height(), dst.Height());
  const int newW = dst.Width();
  for (int i = 0; i < dst.Height(); ++i) {
    // Output rows that map to the same source row copy the row already written, so the pixel
    // gather is skipped.
    if (i > 0 && rows[i] == rows[i - 1]) {
      std::memcpy(dst.Scanline(i), dst.Scanline(i - 1), dst.rowBytes());
      continue;
    }
    const std::uint8_t* s = src.Scanline(rows[i]);
    std::uint8_t* d = dst.Scanline(i);
    switch (src.BitsPerPixel()) {
      // Only set bits are written, by OR into the destination bytes.
      case 1:
        for (int j = 0; j < newW; ++j)
          if ((s[cols[j] >> 3] >> (7 - (cols[j] & 7))) & 1) d[j >> 3] |= static_cast<std::uint8_t>(0x80 >> (j & 7));
        break;
      case 8: stretchRow<1>(s, d, cols.data(), newW); break;
      case 16: stretchRow<2>(s, d, cols.data(), newW); break;
      case 24: stretchRow<3>(s, d, cols.data(), newW); break;
      case 32: stretchRow<4>(s, d, cols.data(), newW); break;
      case 48: stretchRow<6>(s, d, cols.data(), newW); break;
      default: break;
    }
  }
}

// ---- Projection -------------------------------------------------------------------------------

// Output pixel j covers [j * size div newSize, ceil((j + 1) * size / newSize)), at least one.
void projectionBoxes(int size, int newSize, std::vector<int>& first, std::vector<int>& end) {
  first.resize(newSize);
  end.resize(newSize);
  for (int j = 0; j < newSize; ++j) {
    // Example: size 5 and newSize 2 give [0, 3) and [2, 5). When upsizing 2 to 5, the boxes are
    // [0,1), [0,1), [0,2), [1,2), [1,2).
    const std::int64_t a = static_cast<std::int64_t>(j) * size / newSize;
    const std::int64_t b = ((static_cast<std::int64_t>(j) + 1) * size + newSize - 1) / newSize;
    first[j] = static_cast<int>(a);
    end[j] = static_cast<int>(std::max(a + 1, b));
  }
}

// `white(y, row)` fills row with 1 for a white source pixel, 0 for black; emit(i, row) gets 0/1
// per output pixel. With whiteWins a box holding any white pixel is white, otherwise a box
// holding any black pixel is black.
template <class White, class Emit>
void project(int W, int H, int newW, int newH, bool whiteWins, White white, Emit emit) {
  std::vector<int> cx0, cx1, ry0, ry1;
  projectionBoxes(W, newW, cx0, cx1);
  projectionBoxes(H, newH, ry0, ry1);
  std::vector<std::uint8_t> in(W), acc(W), out(newW);
  // acc starts as the losing value and becomes the winner if any row in the box has the winner in
  // that column.
  const std::uint8_t winner = whiteWins ? 1 : 0;
  for (int i = 0; i < newH; ++i) {
    std::fill(acc.begin(), acc.end(), static_cast<std::uint8_t>(1 - winner));
    for (int y = ry0[i]; y < ry1[i]; ++y) {
      white(y, in.data());
      for (int x = 0; x < W; ++x)
        if (in[x] == winner) acc[x] = winner;
    }
    for (int j = 0; j < newW; ++j) {
      std::uint8_t v = static_cast<std::uint8_t>(1 - winner);
      // The scan stops at the first winning column in the box.
      for (int x = cx0[j]; x < cx1[j]; ++x)
        if (acc[x] == winner) {
          v = winner;
          break;
        }
      out[j] = v;
    }
    emit(i, out.data());
  }
}

void projectImage(const TIEBitmap& src, TIEBitmap& dst, bool whiteWins) {
  const int W = src.Width(), H = src.Height();
  // Only 1 bits are set, by OR, as in stretch.
  auto emit = [&](int i, const std::uint8_t* v) {
    std::uint8_t* d = dst.Scanline(i);
    for (int j = 0; j < dst.Width(); ++j)
      if (v[j]) d[j >> 3] |= static_cast<std::uint8_t>(0x80 >> (j & 7));
  };
  if (src.PixelFormat() == ie1g) {
    project(
        W, H, dst.Width(), dst.Height(), whiteWins,
        [&](int y, std::uint8_t* row) {
          const std::uint8_t* s = src.Scanline(y);
          for (int x = 0; x < W; ++x) row[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        },
        emit);
    return;
  }
  TIEBitmap converted;
  const TIEBitmap* gray = &src;
  // Other formats are first copied without alpha and turned into ie8g; a gray level of 128 or more
  // counts as white.
  if (src.PixelFormat() != ie8g) {
    converted = src.copy();
    converted.RemoveAlphaChannel();
    IEConvertPixelFormat(converted, ie8g);
    gray = &converted;
  }
  project(
      W, H, dst.Width(), dst.Height(), whiteWins,
      [&](int y, std::uint8_t* row) {
        const std::uint8_t* s = gray->Scanline(y);
        for (int x = 0; x < W; ++x) row[x] = s[x] >= 128;
      },
      emit);
}

// Lab's a and b are signed: shifted by 128 they filter as plain bytes.
void flipLabSigns(TIEBitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    std::uint8_t* p = b.Scanline(y);
    // XOR with 0x80 maps signed -128..127 onto 0..255 in the same order, and it undoes itself,
    // which is why it is applied again to the filtered result.
    for (int x = 0; x < b.Width(); ++x, p += 3) p[1] ^= 0x80, p[2] ^= 0x80;
  }
}

bool isProjection(TResampleFilter f) { return f == rfProjectBW || f == rfProjectWB; }

// This must agree with the branches of resamplePixels, which write into a bitmap of this format.
TIEPixelFormat resultFormat(TIEPixelFormat source, TResampleFilter filter) {
  if (filter == rfNone) return source;
  if (isProjection(filter)) return ie1g;
  if (source == ie1g || source == ie8p || filter == rfFastLinear) return ie24RGB;
  return source;
}

// The pixels (not the alpha channel) of `src` into `dst`, already allocated.
void resamplePixels(const TIEBitmap& src, TIEBitmap& dst, TResampleFilter filter) {
  // The palette is copied along with the pixels, because a plain stretch keeps palette indices
  // unchanged.
  if (filter == rfNone) {
    dst.Palette() = src.Palette();
    stretch(src, dst);
    return;
  }
  if (isProjection(filter)) {
    projectImage(src, dst, filter == rfProjectWB);
    return;
  }
  // The fast linear, bilinear and bicubic filters use the 1-bit rules. Every other kernel filters
  // an 8-bit gray copy and expands it to 24 bits.
  if (src.PixelFormat() == ie1g) {
    if (filter == rfFastLinear || filter == rfBilinear || filter == rfBicubic) {
      resampleBits(src, dst);
    } else {
      TIEBitmap gray = src.copy();
      gray.RemoveAlphaChannel();
      IEConvertPixelFormat(gray, ie8g);
      TIEBitmap out(dst.Width(), dst.Height(), ie8g);
      IEKernelFilter(gray, out, filter);
      for (int y = 0; y < dst.Height(); ++y) grayTo24(out.Scanline(y), dst.Scanline(y), dst.Width());
    }
    return;
  }
  // The fast linear resizer handles only 3-byte pixels, and palette indices cannot be filtered, so
  // both are converted to ie24RGB first.
  const bool needs24 = filter == rfFastLinear || src.PixelFormat() == ie8p;
  if ((needs24 && src.PixelFormat() != ie24RGB) || src.PixelFormat() == ieCIELab) {
    TIEBitmap work = src.copy();
    work.RemoveAlphaChannel();
    // Lab under a kernel filter stays Lab; Lab under fast linear goes through ie24RGB like the
    // other formats.
    if (src.PixelFormat() == ieCIELab && !needs24) {
      flipLabSigns(work);
      IEKernelFilter(work, dst, filter);
      flipLabSigns(dst);
      return;
    }
    IEConvertPixelFormat(work, ie24RGB);
    // The converted copy is ie24RGB, so the recursion reaches the final branch.
    resamplePixels(work, dst, filter);
    return;
  }
  if (filter == rfFastLinear)
    fastLinearBytes<3>(src, dst);
  else
    IEKernelFilter(src, dst, filter);
}

void resampleAlpha(const TIEBitmap& alpha, TIEBitmap& dst, TResampleFilter filter) {
  if (filter == rfNone) {
    stretch(alpha, dst);
  } else if (isProjection(filter)) {
    // Projected alpha becomes fully opaque or fully transparent: each bit is unpacked to 255 or 0.
    TIEBitmap bits(dst.Width(), dst.Height(), ie1g);
    projectImage(alpha, bits, filter == rfProjectWB);
    for (int y = 0; y < dst.Height(); ++y) unpackBits(bits.Scanline(y), dst.Scanline(y), dst.Width());
  } else if (filter == rfFastLinear) {
    fastLinearBytes<1>(alpha, dst);
  } else {
    IEKernelFilter(alpha, dst, filter);
  }
}

}  // namespace

const char* IEResampleFilterName(TResampleFilter filter) {
  // The names follow the enumerators' order and must be kept in step with TResampleFilter.
  static const char* const names[kResampleFilterCount] = {
      "rfNone",    "rfTriangle", "rfHermite",    "rfBell",     "rfBSpline", "rfLanczos3",  "rfMitchell",
      "rfNearest", "rfLinear",   "rfFastLinear", "rfBilinear", "rfBicubic", "rfProjectBW", "rfProjectWB"};
  return filter < kResampleFilterCount ? names[filter] : "?";
}

bool IEResampleSize(int W, int H, int requestedWidth, int requestedHeight, int& newWidth, int& newHeight) {
  // If both requests are negative, there is no side to keep the ratio from, so the size is
  // rejected.
  if (W <= 0 || H <= 0 || (requestedWidth < 0 && requestedHeight < 0)) return false;
  auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 1, INT_MAX)); };
  // -1 keeps the aspect ratio from the other side, any other negative value gives its magnitude, 0
  // keeps the current side, and a positive value is used as it is.
  auto rule = [](int requested, std::int64_t keepRatio, int current) -> std::int64_t {
    if (requested == -1) return keepRatio;
    if (requested < 0) return -static_cast<std::int64_t>(requested);
    if (requested == 0) return current;
    return requested;
  };
  // The width's ratio uses the raw requested height, while the height's uses the final width. For
  // a 400 x 300 image, (-1, 150) gives 150 * 400 / 300 = 200 x 150, and (200, -1) gives 200 x 150.
  // Each side is clamped to 1..INT_MAX.
  newWidth = side(rule(requestedWidth, static_cast<std::int64_t>(requestedHeight) * W / H, W));
  newHeight = side(rule(requestedHeight, static_cast<std::int64_t>(newWidth) * H / W, H));
  return true;
}

void ResampleTo(const TIEBitmap& source, TIEBitmap& destination, int width, int height, TResampleFilter filter) {
  if (source.empty()) return;
  int newW = 0, newH = 0;
  if (!IEResampleSize(source.Width(), source.Height(), width, height, newW, newH)) return;
  // A resolved size equal to the current one only copies the bitmap, and a bitmap resampled onto
  // itself is left as it is.
  if (newW == source.Width() && newH == source.Height()) {
    if (&source != &destination) destination = source.copy();
    return;
  }
  TIEBitmap out(newW, newH, resultFormat(source.PixelFormat(), filter));
  resamplePixels(source, out, filter);
  // The result is built apart and moved in last, so destination may be source itself.
  if (const TIEBitmap* alpha = source.AlphaChannelOrNull()) resampleAlpha(*alpha, out.AlphaChannel(), filter);
  destination = std::move(out);
}

void Resample(TImageProc& proc, int width, int height, TResampleFilter filter) {
  TIEBitmap* image = proc.Bitmap();
  if (!image || image->empty()) return;
  // Only a request of exactly the current size returns here. Requests such as (0, 0) resolve to
  // the same size and still record an entry holding an unchanged copy.
  if (width == image->Width() && height == image->Height()) return;
  int newW = 0, newH = 0;
  if (!IEResampleSize(image->Width(), image->Height(), width, height, newW, newH)) return;
  // The new image is made before the frame records undo: a size the engine cannot hold fails
  // with the image and the undo list as they were.
  TIEBitmap result;
  // ResampleTo gets the raw request and resolves it the same way as the line above. The caption
  // shows the raw request too, for example "Resample -1,150".
  ResampleTo(*image, result, width, height, filter);
  proc.WholeImageOperation({}, "Resample " + std::to_string(width) + "," + std::to_string(height),
                           [&](TIEBitmap& b) { b = std::move(result); });
}

}  // namespace pictaro
