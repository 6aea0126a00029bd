#include "imaging/ops/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/Progress.h"
#include "imaging/ops/OpsCommon.h"

namespace pictaro {

namespace {

using std::int64_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

bool isColour24(const TIEBitmap& b) { return !b.empty() && b.PixelFormat() == ie24RGB; }

// limit(trunc(v)) without converting an out-of-range double to int.
inline uint8_t limitTrunc(double v) { return v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<uint8_t>(v)); }
// limit(round(v)) likewise.
inline uint8_t limitRound(double v) { return v <= 0 ? 0 : (v >= 255 ? 255 : IELimit(IERound(v))); }

// a div d for 0 <= a < 2^23 and a * d < 2^40 through one multiplication: with
// m = floor(2^40 / d) + 1 the excess a * (m - 2^40 / d) / 2^40 stays below 1 / d, the least gap
// between a / d and the next integer. d = 0 gives 0.
struct ExactDivider {
  uint64_t m = 0;
  ExactDivider() = default;
  explicit ExactDivider(uint64_t d) : m(d ? (uint64_t(1) << 40) / d + 1 : 0) {}
  uint32_t operator()(uint32_t a) const { return static_cast<uint32_t>((a * m) >> 40); }
};

// ---------------------------------------------------------------------------------------------
// ApplyFilter

// Copies of three source rows as T, each with one replicated pixel on either side, so that the
// kernel reads x - 1 and x + 1 without tests at the edges. Rows are loaded just before the
// output row that first needs them overwrites nothing they hold.
template <class T>
class PaddedRows {
 public:
  explicit PaddedRows(const TIEBitmap& b) : m_width(b.Width()), m_stride(3 * (b.Width() + 2)), m_buf(3 * m_stride) {}
  void load(const TIEBitmap& b, int row) {
    T* p = m_buf.data() + static_cast<std::size_t>(row % 3) * m_stride;
    const uint8_t* s = b.Scanline(row);
    for (int i = 0; i < 3 * m_width; ++i) p[i + 3] = s[i];
    for (int c = 0; c < 3; ++c) {
      p[c] = s[c];
      p[3 * (m_width + 1) + c] = s[3 * (m_width - 1) + c];
    }
  }
  // The padded row, starting at the replicated pixel -1.
  const T* row(int r) const { return m_buf.data() + static_cast<std::size_t>(r % 3) * m_stride; }

 private:
  int m_width;
  std::size_t m_stride;
  std::vector<T> m_buf;
};

// The matrix and divisor ranges of the single-precision kernel. Every product and partial sum
// is an integer below 2^24, so exact in float in any order. (|sum| + 0.5) / divisor lies at
// least 0.5 / divisor from every integer; while the quotient is below 256 the float product
// (|sum| + 0.5) * (1 / divisor) is within 2^-15 of it, so truncating it gives |sum| div divisor.
constexpr int kFloatFilterLargestWeight = 7000;
constexpr int kFloatFilterLargestDivisor = 255;

void filterRowFloat(const float* __restrict up, const float* __restrict mid, const float* __restrict down,
                    uint8_t* __restrict out, int n, const TIEFilterMatrix& mx, float reciprocal) {
  const float m00 = mx[0][0], m01 = mx[0][1], m02 = mx[0][2];
  const float m10 = mx[1][0], m11 = mx[1][1], m12 = mx[1][2];
  const float m20 = mx[2][0], m21 = mx[2][1], m22 = mx[2][2];
  for (int i = 0; i < n; ++i) {
    const float s = m00 * up[i] + m01 * up[i + 3] + m02 * up[i + 6] + m10 * mid[i] + m11 * mid[i + 3] +
                    m12 * mid[i + 6] + m20 * down[i] + m21 * down[i + 3] + m22 * down[i + 6];
    const float q = (std::fabs(s) + 0.5f) * reciprocal;
    out[i] = static_cast<uint8_t>(static_cast<int>(q < 255.0f ? q : 255.0f));
  }
}

// Any matrix and positive divisor, in 64-bit integers.
void filterRowWide(const int64_t* up, const int64_t* mid, const int64_t* down, uint8_t* out, int n,
                   const TIEFilterMatrix& mx, int divisor) {
  for (int i = 0; i < n; ++i) {
    const int64_t s = mx[0][0] * up[i] + mx[0][1] * up[i + 3] + mx[0][2] * up[i + 6] + mx[1][0] * mid[i] +
                      mx[1][1] * mid[i + 3] + mx[1][2] * mid[i + 6] + mx[2][0] * down[i] + mx[2][1] * down[i + 3] +
                      mx[2][2] * down[i + 6];
    const int64_t q = (s < 0 ? -s : s) / divisor;
    out[i] = static_cast<uint8_t>(q > 255 ? 255 : q);
  }
}

template <class T, class RowKernel>
void applyFilterRows(TIEBitmap& b, RowKernel kernel) {
  const int w = b.Width(), h = b.Height();
  PaddedRows<T> rows(b);
  rows.load(b, 0);
  if (h > 1) rows.load(b, 1);
  for (int y = 0; y < h; ++y) {
    IEProgress(y, h);
    // Row y + 1 takes the slot of row y - 2, which no output row needs any more.
    if (y >= 1 && y + 1 < h) rows.load(b, y + 1);
    kernel(rows.row(std::max(y - 1, 0)), rows.row(y), rows.row(std::min(y + 1, h - 1)), b.Scanline(y), 3 * w);
  }
}

// ---------------------------------------------------------------------------------------------
// MorphFilter

// Keys that order pixels as the scan does: higher h (the gray value for "maximum", 255 minus it
// for "minimum") first, then the earlier position (row, then column). The largest key of a
// window is therefore the pixel the scan keeps, and a largest h of 0 means none beat the start.
constexpr int kKeyPosBits = 40;  // row and column, 20 bits each (kIEMaxDimension)
constexpr uint64_t kKeyPosMask = (uint64_t(1) << kKeyPosBits) - 1;
inline uint64_t morphKey(unsigned h, int row, int col) {
  return (uint64_t(h) << kKeyPosBits) | (kKeyPosMask - ((uint64_t(row) << 20) | uint64_t(col)));
}

// Running maxima over windows of k consecutive values (van Herk / Gil-Werman): the maximum of
// [s, s + k - 1] is max(suffix within s's block, prefix within the next block), so three
// comparisons a value whatever k is. `v` is overwritten; out[s] for s = 0 .. count - 1 needs
// v to hold count + k - 1 values.
void windowMax(uint64_t* v, uint64_t* prefix, uint64_t* out, int count, int k) {
  const int len = count + k - 1;
  for (int start = 0; start < len; start += k) {
    const int end = std::min(start + k, len);
    prefix[start] = v[start];
    for (int p = start + 1; p < end; ++p) prefix[p] = std::max(prefix[p - 1], v[p]);
    for (int p = end - 2; p >= start; --p) v[p] = std::max(v[p], v[p + 1]);  // suffix maxima
  }
  for (int s = 0; s < count; ++s) out[s] = std::max(v[s], prefix[s + k - 1]);
}

// Key blocks up to this size span whole rows; wider images go in column stripes.
constexpr std::size_t kMorphFullWidthBytes = std::size_t(16) << 20;

// `pass` of `passes` (counted from 0) of one filter, for its progress.
void morphPass(TIEBitmap& b, int r, bool maximum, int pass, int passes) {
  const int w = b.Width(), h = b.Height();
  const int rh = std::min(r, w - 1), rv = std::min(r, h - 1);  // larger windows only repeat edges
  const int kh = 2 * rh + 1, kv = 2 * rv + 1;
  const std::size_t n3 = 3 * static_cast<std::size_t>(w);

  // Output row y is written once row y + rv has been read, and may take pixels from rows
  // y - rv .. y + rv. Over whole rows, a ring of the last rv + 1 rows overwritten keeps their
  // originals. Stripes revisit every row once per stripe, so they read from a full copy.
  const bool striped = 2 * sizeof(uint64_t) * kv * static_cast<std::size_t>(w) > kMorphFullWidthBytes;
  const int stripe = striped ? std::min(w, std::max(256, (1 << 19) / (16 * kv))) : w;
  TIEBitmap copy;
  std::vector<uint8_t> ring;
  if (striped) {
    copy.allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y) std::memcpy(copy.Scanline(y), b.Scanline(y), n3);
  } else {
    ring.resize((rv + 1) * n3);
  }
  int written = -1;  // rows of b already overwritten, when not striped
  auto original = [&](int row) -> const uint8_t* {
    if (striped) return copy.Scanline(row);
    return row <= written ? ring.data() + static_cast<std::size_t>(row % (rv + 1)) * n3 : b.Scanline(row);
  };

  std::vector<uint64_t> rowKeys(stripe + 2 * rh), rowPrefix(stripe + 2 * rh), hmax(stripe);
  std::vector<uint64_t> blockA(static_cast<std::size_t>(kv) * stripe), blockB(blockA.size()), running(stripe);

  const long long stepsPerPass = static_cast<long long>((w + stripe - 1) / stripe) * (h + 2 * rv);
  long long step = pass * stepsPerPass;
  for (int sx0 = 0; sx0 < w; sx0 += stripe) {
    const int sw = std::min(stripe, w - sx0);
    uint64_t* cur = blockA.data();   // the rows of the current block
    uint64_t* prev = blockB.data();  // suffix maxima of the previous block
    // Padded row e is image row e - rv; rows outside the image hold key 0, which no pixel beats.
    for (int e = 0; e < h + 2 * rv; ++e) {
      IEProgress(step++, passes * stepsPerPass);
      const int y = e - rv;
      if (y >= 0 && y < h) {
        const uint8_t* row = original(y);
        const int xa = std::max(0, sx0 - rh), xb = std::min(w, sx0 + sw + rh);
        uint64_t* keys = rowKeys.data() + (xa - (sx0 - rh));
        std::fill(rowKeys.begin(), rowKeys.end(), 0);
        for (int x = xa; x < xb; ++x) {
          const uint8_t* p = row + 3 * x;
          const unsigned gray = IEGray(p[2], p[1], p[0]);
          keys[x - xa] = morphKey(maximum ? gray : 255 - gray, y, x);
        }
        windowMax(rowKeys.data(), rowPrefix.data(), hmax.data(), sw, kh);
      } else {
        std::fill(hmax.begin(), hmax.begin() + sw, 0);
      }
      const int t = e % kv;
      uint64_t* slot = cur + static_cast<std::size_t>(t) * stripe;
      std::memcpy(slot, hmax.data(), sw * sizeof(uint64_t));
      if (t == 0)
        std::memcpy(running.data(), slot, sw * sizeof(uint64_t));
      else
        for (int i = 0; i < sw; ++i) running[i] = std::max(running[i], slot[i]);

      const int outY = e - kv + 1;
      if (outY >= 0) {
        if (!striped) {
          std::memcpy(ring.data() + static_cast<std::size_t>(outY % (rv + 1)) * n3, b.Scanline(outY), n3);
          written = outY;
        }
        const uint64_t* suffix = prev + static_cast<std::size_t>(t + 1) * stripe;
        const uint8_t* own = original(outY) + 3 * sx0;
        uint8_t* dst = b.Scanline(outY) + 3 * sx0;
        for (int i = 0; i < sw; ++i) {
          const uint64_t key = t == kv - 1 ? running[i] : std::max(suffix[i], running[i]);
          const uint8_t* from = own + 3 * i;
          if (key >> kKeyPosBits) {
            const uint64_t pos = kKeyPosMask - (key & kKeyPosMask);
            from = original(static_cast<int>(pos >> 20)) + 3 * (pos & 0xFFFFF);
          }
          dst[3 * i] = from[0];
          dst[3 * i + 1] = from[1];
          dst[3 * i + 2] = from[2];
        }
      }
      if (t == kv - 1) {
        for (int q = kv - 2; q >= 0; --q) {
          uint64_t* a = cur + static_cast<std::size_t>(q) * stripe;
          const uint64_t* below = a + stripe;
          for (int i = 0; i < sw; ++i) a[i] = std::max(a[i], below[i]);
        }
        std::swap(cur, prev);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// wave

// Where one output pixel samples the unchanged image: columns u0, u1 of rows r0 (row v counted
// from the bottom) and r1 (row v + 1), with the fractions fx, fy.
struct WaveSample {
  int u0, u1;
  const uint8_t* r0;
  const uint8_t* r1;
  double fx, fy;
};

inline double bilinear(double p00, double p10, double p01, double p11, const WaveSample& s) {
  return (1 - s.fy) * ((1 - s.fx) * p00 + s.fx * p10) + s.fy * ((1 - s.fx) * p01 + s.fx * p11);
}

template <class T>
inline T sampleAt(const uint8_t* row, int x, int channels, int c) {
  T v;
  std::memcpy(&v, row + (static_cast<std::size_t>(x) * channels + c) * sizeof(T), sizeof(T));
  return v;
}

// Channels of type T blended and truncated toward zero, as ie24RGB's bytes are.
template <class T, int Channels>
struct WaveChannels {
  void operator()(uint8_t* dst, int x, const WaveSample& s) const {
    for (int c = 0; c < Channels; ++c) {
      const double v = bilinear(sampleAt<T>(s.r0, s.u0, Channels, c), sampleAt<T>(s.r0, s.u1, Channels, c),
                                sampleAt<T>(s.r1, s.u0, Channels, c), sampleAt<T>(s.r1, s.u1, Channels, c), s);
      const T out = static_cast<T>(v);
      std::memcpy(dst + (static_cast<std::size_t>(x) * Channels + c) * sizeof(T), &out, sizeof(T));
    }
  }
};

// CIELab: L unsigned, a and b signed bytes.
struct WaveLab {
  void operator()(uint8_t* dst, int x, const WaveSample& s) const {
    dst[3 * x] = static_cast<uint8_t>(bilinear(s.r0[3 * s.u0], s.r0[3 * s.u1], s.r1[3 * s.u0], s.r1[3 * s.u1], s));
    for (int c = 1; c < 3; ++c) {
      const auto at = [&](const uint8_t* row, int u) {
        return static_cast<double>(static_cast<int8_t>(row[3 * u + c]));
      };
      const double v = bilinear(at(s.r0, s.u0), at(s.r0, s.u1), at(s.r1, s.u0), at(s.r1, s.u1), s);
      dst[3 * x + c] = static_cast<uint8_t>(static_cast<int8_t>(v));
    }
  }
};

struct WaveBits {
  void operator()(uint8_t* dst, int x, const WaveSample& s) const {
    const auto at = [](const uint8_t* row, int u) { return ((row[u >> 3] >> (7 - (u & 7))) & 1) ? 255.0 : 0.0; };
    const int v = static_cast<int>(bilinear(at(s.r0, s.u0), at(s.r0, s.u1), at(s.r1, s.u0), at(s.r1, s.u1), s));
    const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
    dst[x >> 3] = v >= 128 ? (dst[x >> 3] | m) : (dst[x >> 3] & ~m);
  }
};

// Palette indices cannot be blended: the sample with the largest weight wins.
struct WavePalette {
  void operator()(uint8_t* dst, int x, const WaveSample& s) const {
    const double w[4] = {(1 - s.fy) * (1 - s.fx), (1 - s.fy) * s.fx, s.fy * (1 - s.fx), s.fy * s.fx};
    const uint8_t idx[4] = {s.r0[s.u0], s.r0[s.u1], s.r1[s.u0], s.r1[s.u1]};
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (w[i] > w[best]) best = i;
    dst[x] = idx[best];
  }
};

// std::trunc without the library call (no rounding instruction in the baseline instruction
// set); beyond 2^52 every double is whole already.
inline double truncFast(double v) {
  return std::fabs(v) < 4503599627370496.0 ? static_cast<double>(static_cast<int64_t>(v)) : v;
}

template <class Put>
void waveRows(TIEBitmap& b, const TIEBitmap& src, int amplitude, int waveLength, int phase, bool reflective, Put put) {
  const int w = b.Width(), h = b.Height();
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  double xs = 1, ys = 1;
  if (w > h)
    ys = static_cast<double>(w) / h;
  else if (w < h)
    xs = static_cast<double>(h) / w;
  constexpr double pi = std::numbers::pi;
  const double phi = phase * pi / 180;
  const double twoL = 2.0 * waveLength;
  const double uMax = std::max(w - 2, 0), vMax = std::max(h - 2, 0);

  // sin a depends on the squared distance from the centre only, and mirrored pixels have
  // bitwise equal ones: one sine serves up to four pixels.
  std::vector<double> sine(w);
  // y counts rows from the bottom.
  auto processRow = [&](int y) {
    uint8_t* dst = b.Scanline(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      double sx, sy;
      if (reflective) {
        const double k = std::fabs(sine[x]) * amplitude;
        sx = cx + (x - cx) * k;
        sy = cy + (y - cy) * k;
      } else {
        const double k = sine[x] * amplitude;
        sx = x + k / xs;
        sy = y + k / ys;
      }
      const double tx = truncFast(sx), ty = truncFast(sy);
      WaveSample s;
      s.u0 = static_cast<int>(std::clamp(tx, 0.0, uMax));
      s.u1 = std::min(s.u0 + 1, w - 1);
      const int v = static_cast<int>(std::clamp(ty, 0.0, vMax));
      s.r0 = src.Scanline(h - 1 - v);
      s.r1 = src.Scanline(std::max(h - 2 - v, 0));
      s.fx = sx - tx;
      if (s.fx < 0) s.fx += 1;
      s.fy = sy - ty;
      if (s.fy < 0) s.fy += 1;
      put(dst, x, s);
    }
  };
  for (int yb = 0; yb < (h + 1) / 2; ++yb) {
    IEProgress(yb, (h + 1) / 2);
    const double dy = (yb - cy) * ys;
    for (int x = 0; x < (w + 1) / 2; ++x) {
      const double dx = (x - cx) * xs;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double a = d / twoL * (2 * pi) + phi;
      sine[x] = sine[w - 1 - x] = std::sin(a);
    }
    processRow(yb);
    if (h - 1 - yb != yb) processRow(h - 1 - yb);
  }
}

}  // namespace

void ApplyFilter(TIEBitmap& b, const TIEFilterMatrix& matrix, int divisor) {
  if (!isColour24(b)) return;
  if (divisor == 0) divisor = 1;
  if (divisor < 0) {
    // |sum| div a negative divisor is never positive.
    for (int y = 0; y < b.Height(); ++y) std::memset(b.Scanline(y), 0, 3 * static_cast<std::size_t>(b.Width()));
    return;
  }
  int64_t largest = 0;
  for (const auto& row : matrix)
    for (int m : row) largest = std::max(largest, std::abs(static_cast<int64_t>(m)));
  if (largest <= kFloatFilterLargestWeight && divisor <= kFloatFilterLargestDivisor) {
    const float reciprocal = 1.0f / static_cast<float>(divisor);
    applyFilterRows<float>(b, [&](const float* up, const float* mid, const float* down, uint8_t* out, int n) {
      filterRowFloat(up, mid, down, out, n, matrix, reciprocal);
    });
  } else {
    applyFilterRows<int64_t>(b, [&](const int64_t* up, const int64_t* mid, const int64_t* down, uint8_t* out, int n) {
      filterRowWide(up, mid, down, out, n, matrix, divisor);
    });
  }
}

void ApplyFilter(TIEBitmap& b, const int matrix[3][3], int divisor) {
  TIEFilterMatrix m;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) m[i][k] = matrix[i][k];
  ApplyFilter(b, m, divisor);
}

namespace {

// Sharpen over running sums: `column` holds, for each byte of a row, the sum over the window's
// rows y0 .. y1; the row's own values are taken out and prefix sums along the row give the
// sum over columns x0 .. x1 - 1 as one difference. Sum is wide enough for the largest window;
// Fast says that every window sum and count suits ExactDivider.
template <class Sum, bool Fast>
void sharpenRows(TIEBitmap& b, int hx, int hy, const std::vector<uint8_t>& lut) {
  const int w = b.Width(), h = b.Height();
  const std::size_t n3 = 3 * static_cast<std::size_t>(w);
  // Originals of the rows already overwritten that the running sums still have to take out.
  const int ringRows = hy + 2;
  std::vector<uint8_t> ring(ringRows * n3);
  auto original = [&](int row, int y) -> const uint8_t* {
    return row <= y ? ring.data() + static_cast<std::size_t>(row % ringRows) * n3 : b.Scanline(row);
  };
  std::vector<Sum> column(n3, 0), prefix(n3 + 3, 0);
  std::vector<ExactDivider> fastDiv(2 * hx + 1);
  std::vector<uint64_t> slowDiv(2 * hx + 1);

  int y0 = 0, y1 = -1;
  for (int y = 0; y < h; ++y) {
    IEProgress(y, h);
    std::memcpy(ring.data() + static_cast<std::size_t>(y % ringRows) * n3, b.Scanline(y), n3);
    const int ny0 = std::max(0, y - hy), ny1 = std::min(h - 1, y + hy);
    for (; y1 < ny1; ++y1) {
      const uint8_t* add = original(y1 + 1, y);
      for (std::size_t i = 0; i < n3; ++i) column[i] += add[i];
    }
    for (; y0 < ny0; ++y0) {
      const uint8_t* sub = original(y0, y);
      for (std::size_t i = 0; i < n3; ++i) column[i] -= sub[i];
    }
    const uint8_t* own = original(y, y);
    for (std::size_t i = 0; i < n3; ++i) prefix[i + 3] = prefix[i] + (column[i] - own[i]);

    const uint64_t rows = static_cast<uint64_t>(y1 - y0);
    for (int k = 0; k <= 2 * hx; ++k) {
      if constexpr (Fast)
        fastDiv[k] = ExactDivider(k * rows);
      else
        slowDiv[k] = k * rows;
    }
    uint8_t* out = b.Scanline(y);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::max(0, x - hx), x1 = std::min(w - 1, x + hx);
      const Sum* p1 = prefix.data() + 3 * x1;
      const Sum* p0 = prefix.data() + 3 * x0;
      for (int c = 0; c < 3; ++c) {
        const Sum sum = p1[c] - p0[c];
        unsigned mean;
        if constexpr (Fast) {
          mean = fastDiv[x1 - x0](static_cast<uint32_t>(sum));
        } else {
          const uint64_t n = slowDiv[x1 - x0];
          mean = n ? static_cast<unsigned>(static_cast<uint64_t>(sum) / n) : 0;
        }
        out[3 * x + c] = lut[(static_cast<unsigned>(own[3 * x + c]) << 8) | mean];
      }
    }
  }
}

}  // namespace

void Sharpen(TIEBitmap& b, int amplitude, int windowSize) {
  if (!isColour24(b)) return;
  const int w = b.Width(), h = b.Height();
  const int half = std::max(0, windowSize / 2);
  // A window reaching past both edges sums the same pixels as one reaching just to them.
  const int hx = std::min(half, w - 1), hy = std::min(half, h - 1);
  const double factor = amplitude / 10.0;
  std::vector<uint8_t> lut(256 * 256);
  for (int c = 0; c < 256; ++c)
    for (int mean = 0; mean < 256; ++mean) lut[(c << 8) | mean] = limitTrunc((c - mean) * factor + c);

  const uint64_t largestCount = uint64_t(2 * hx) * uint64_t(2 * hy);
  if (largestCount * 255 < (uint64_t(1) << 23))
    sharpenRows<uint32_t, true>(b, hx, hy, lut);
  else
    sharpenRows<uint64_t, false>(b, hx, hy, lut);
}

void BumpMapping(TIEBitmap& b, int x, int y, int lightWidth, int lightHeight, TRGB colour, int sourcePercent) {
  if (!isColour24(b) || lightWidth == 0 || lightHeight == 0) return;
  const int w = b.Width(), h = b.Height();

  std::vector<uint8_t> light(256 * 256);  // light[u][v]; at most 254
  for (int u = 0; u < 256; ++u)
    for (int v = 0; v < 256; ++v) {
      const double gx = (u - 128) / 128.0, gy = (v - 128) / 128.0;
      double t = 1 - std::sqrt(gx * gx + gy * gy);
      if (t < 0) t = 0;
      light[u * 256 + v] = static_cast<uint8_t>(IETrunc(t * 256));
    }
  light[128 * 256 + 128] = static_cast<uint8_t>((light[129 * 256 + 129] + light[127 * 256 + 127]) / 2);

  // The new value of channel c depends on its old value and the light amount only.
  const double sq = sourcePercent;
  const uint8_t colourOf[3] = {colour.b, colour.g, colour.r};
  std::vector<uint8_t> shade(3 * 255 * 256);  // [channel][light amount][old value]
  for (int ch = 0; ch < 3; ++ch)
    for (int t = 0; t < 255; ++t) {
      const double amount = t * (100 - sq) / 100;
      for (int c = 0; c < 256; ++c)
        shade[(ch * 255 + t) * 256 + c] = limitRound(c * sq / 100 + amount * colourOf[ch] / 255);
    }

  // Offsets from the light, trunc((x - X) / LW * 128); beyond +-1024 the result is limited anyway.
  auto offset = [](int p, int origin, int size) {
    return IETrunc(std::clamp((static_cast<double>(p) - origin) / size * 128, -1024.0, 1024.0));
  };
  std::vector<int> nx(w);
  for (int i = 0; i < w; ++i) nx[i] = offset(i, x, lightWidth);

  // Gray rows y - 1, y, y + 1 of the unchanged image; row y + 1 is read before row y is written.
  std::vector<int> grayRows(3 * static_cast<std::size_t>(w));
  auto grayRow = [&](int row) { return grayRows.data() + static_cast<std::size_t>(row % 3) * w; };
  auto loadGray = [&](int row) {
    const uint8_t* p = b.Scanline(row);
    int* g = grayRow(row);
    for (int i = 0; i < w; ++i, p += 3) g[i] = IEGray(p[2], p[1], p[0]);
  };
  loadGray(0);
  if (h > 1) loadGray(1);
  for (int row = 0; row < h; ++row) {
    IEProgress(row, h);
    if (row >= 1 && row + 1 < h) loadGray(row + 1);
    const int* gUp = grayRow(std::max(row - 1, 0));
    const int* g = grayRow(row);
    const int* gDown = grayRow(std::min(row + 1, h - 1));
    const int ny = offset(row, y, lightHeight);
    uint8_t* p = b.Scanline(row);
    for (int i = 0; i < w; ++i, p += 3) {
      const int dx = g[std::min(i + 1, w - 1)] - g[std::max(i - 1, 0)];
      const int dy = gDown[i] - gUp[i];
      const int u = IELimit(dx - nx[i] + 128), v = IELimit(dy - ny + 128);
      const int t = light[u * 256 + v];
      p[0] = shade[(0 * 255 + t) * 256 + p[0]];
      p[1] = shade[(1 * 255 + t) * 256 + p[1]];
      p[2] = shade[(2 * 255 + t) * 256 + p[2]];
    }
  }
}

void lens(TIEBitmap& b, int x, int y, int lensWidth, int lensHeight, double n) {
  if (!isColour24(b) || !(n <= -1 || n >= 1)) return;
  const int w = b.Width(), h = b.Height();
  const int64_t hw = lensWidth / 2, hh = lensHeight / 2;
  auto limitTo = [](int64_t v, int size) { return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1)); };
  const int left = limitTo(x - hw, w), right = limitTo(x + hw, w);
  const int top = limitTo(y - hh, h), bottom = limitTo(y + hh, h);
  const int lw = right - left, lh = bottom - top;
  if (lw <= 0 || lh <= 0) return;
  const double rx = lw / 2.0, ry = lh / 2.0;
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double r0 = std::min(rx, ry);
  const double r02 = r0 * r0;
  const double absN = std::fabs(n);
  constexpr double halfPi = std::numbers::pi / 2;

  // How far a ray through xx (or yy) at height z is bent. z = 0 only where rounding puts a rim
  // point inside the ellipse; such a point stays where it is.
  auto bend = [&](double p, double z) {
    const double len = std::sqrt(p * p + z * z);
    if (len == 0) return p;
    const double angle = halfPi - std::acos(p / len);
    return p - z * std::tan(angle - std::asin(std::sin(angle) / absN));
  };
  // left + trunc(v), limited to 0 .. size - 1; v is clamped first so that it converts safely.
  auto sourceIndex = [](int origin, double v, int size) {
    const int64_t t = static_cast<int64_t>(std::clamp(v, -2.0 * size, 2.0 * size));
    return static_cast<int>(std::clamp<int64_t>(origin + t, 0, size - 1));
  };

  // The pixels mirrored across the lens centre have xx, yy of equal size and so the same z;
  // the pair (i, j), (i, lh - 1 - j) shares nx and the pair (i, j), (lw - 1 - i, j) shares ny.
  // Each bend is still computed from exactly the operands the definition gives it.
  std::vector<uint8_t> result(3 * static_cast<std::size_t>(lw) * lh);
  auto put = [&](int i, int j, int sx, int sy) {
    std::memcpy(result.data() + 3 * (static_cast<std::size_t>(j) * lw + i), b.Scanline(sy) + 3 * sx, 3);
  };
  for (int j = 0; j < (lh + 1) / 2; ++j) {
    IEProgress(j, (lh + 1) / 2);
    const int jm = lh - 1 - j;
    const double yy = ry - j - 0.5, yyM = ry - jm - 0.5;
    const double yy2 = yy * yy;
    for (int i = 0; i < (lw + 1) / 2; ++i) {
      const int im = lw - 1 - i;
      const double xx = i - rx + 0.5, xxM = im - rx + 0.5;
      const double xx2 = xx * xx;
      if (yy2 >= ry2 - ry2 * xx2 / rx2) {
        put(i, j, left + i, top + j);
        put(im, j, left + im, top + j);
        put(i, jm, left + i, top + jm);
        put(im, jm, left + im, top + jm);
        continue;
      }
      const double depth = (1 - xx2 / rx2 - yy2 / ry2) * r02;
      double z = depth > 0 ? std::sqrt(depth) : 0;
      if (n < 0) z = -z;
      const int col = sourceIndex(left, bend(xx, z) + rx, w);
      const int colM = im == i ? col : sourceIndex(left, bend(xxM, z) + rx, w);
      const int row = sourceIndex(top, ry - bend(yy, z), h);
      const int rowM = jm == j ? row : sourceIndex(top, ry - bend(yyM, z), h);
      put(i, j, col, row);
      put(im, j, colM, row);
      put(i, jm, col, rowM);
      put(im, jm, colM, rowM);
    }
  }
  for (int j = 0; j < lh; ++j)
    std::memcpy(b.Scanline(top + j) + 3 * left, result.data() + 3 * static_cast<std::size_t>(j) * lw,
                3 * static_cast<std::size_t>(lw));
}

void wave(TIEBitmap& b, int amplitude, int waveLength, int phase, bool reflective) {
  if (b.empty() || amplitude == 0 || waveLength == 0) return;
  TIEBitmap src(b.Width(), b.Height(), b.PixelFormat());
  std::memcpy(src.bits(), b.bits(), b.byteCount());
  auto run = [&](auto put) { waveRows(b, src, amplitude, waveLength, phase, reflective, put); };
  switch (b.PixelFormat()) {
    case ie1g: run(WaveBits{}); break;
    case ie8p: run(WavePalette{}); break;
    case ie8g: run(WaveChannels<uint8_t, 1>{}); break;
    case ie16g: run(WaveChannels<std::uint16_t, 1>{}); break;
    case ie24RGB: run(WaveChannels<uint8_t, 3>{}); break;
    case ie32f: run(WaveChannels<float, 1>{}); break;
    case ieCMYK:
    case ie32RGB: run(WaveChannels<uint8_t, 4>{}); break;
    case ie48RGB: run(WaveChannels<std::uint16_t, 3>{}); break;
    case ieCIELab: run(WaveLab{}); break;
    default: break;
  }
}

void MorphFilter(TIEBitmap& b, int r, int filter) {
  if (!isColour24(b) || filter < 0 || filter > 3) return;
  r = std::max(r, 0);
  switch (filter) {
    case 0: morphPass(b, r, true, 0, 1); break;
    case 1: morphPass(b, r, false, 0, 1); break;
    case 2:
      morphPass(b, r, false, 0, 2);
      morphPass(b, r, true, 1, 2);
      break;
    case 3:
      morphPass(b, r, true, 0, 2);
      morphPass(b, r, false, 1, 2);
      break;
  }
}

}  // namespace pictaro
