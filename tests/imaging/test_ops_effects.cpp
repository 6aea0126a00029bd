// Filter and effect operations: the worked examples, literal reference implementations of the
// windowed filters (the fast versions must equal them to the bit), and the formats left alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/Effects.h"

using namespace pictaro;

namespace {

// Reads the three bytes straight into TRGB, whose fields come in the same blue, green, red order
// as the scanline.
TRGB pixel(const TIEBitmap& b, int x, int y) {
  const std::uint8_t* p = b.Scanline(y) + 3 * x;
  return TRGB{p[0], p[1], p[2]};
}
void setPixel(TIEBitmap& b, int x, int y, TRGB c) {
  std::uint8_t* p = b.Scanline(y) + 3 * x;
  p[0] = c.b, p[1] = c.g, p[2] = c.r;
}
TRGB gray(int v) { return TRGB{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}; }

TIEBitmap uniform(int w, int h, TRGB c) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) setPixel(b, x, y, c);
  return b;
}

// Pseudo-random colours; with `levels` > 0 drawn from a few colours that share gray values, so
// that ties between equal grays of different colours are common.
TIEBitmap randomImage(int w, int h, unsigned seed, int levels = 0) {
  static const TRGB ties[] = {{0, 0, 0},     {100, 0, 0}, {0, 0, 38},   {0, 11, 0},  {200, 40, 90},
                              {90, 40, 200}, {255, 0, 0}, {5, 10, 100}, {0, 255, 0}, {9, 9, 9}};
  std::mt19937 rng(seed);
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (levels > 0) {
        // levels above 10 are capped, so only the first min(levels, 10) colours are drawn.
        setPixel(b, x, y, ties[rng() % std::min(levels, 10)]);
      } else {
        // One 32-bit draw fills blue, green and red from its three low bytes.
        const unsigned v = rng();
        setPixel(b, x, y, TRGB{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)});
      }
    }
  return b;
}

// Clamps a wide integer to a byte, so reference sums never wrap before the limit.
std::uint8_t limit(long long v) { return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255)); }
// c is a storage index: 0 blue, 1 green, 2 red.
int channel(const TIEBitmap& b, int x, int y, int c) { return b.Scanline(y)[3 * x + c]; }

// ---- literal references, written as the definitions read ----

TIEBitmap referenceFilter(const TIEBitmap& src, const int m[3][3], int divisor) {
  // A zero divisor is taken as 1, which the identity case with divisor 0 relies on.
  if (divisor == 0) divisor = 1;
  TIEBitmap out = src.copy();
  const int w = src.Width(), h = src.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        long long sum = 0;
        // m[i][k] weighs the neighbour k - 1 columns and i - 1 rows away; coordinates off the
        // image are clamped, so border pixels repeat outward.
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k)
            sum += static_cast<long long>(m[i][k]) *
                   channel(src, std::clamp(x + k - 1, 0, w - 1), std::clamp(y + i - 1, 0, h - 1), c);
        // The absolute value is taken before the truncating division; a negative divisor therefore
        // gives a value at or below 0, limited to 0, while large sums limit to 255.
        out.Scanline(y)[3 * x + c] = limit(std::llabs(sum) / divisor);
      }
  return out;
}

TIEBitmap referenceSharpen(const TIEBitmap& src, int a, int n) {
  TIEBitmap out = src.copy();
  // half = n / 2 is the window radius; N 1 gives half 0, an empty window and a mean of 0.
  const int w = src.Width(), h = src.Height(), half = n / 2;
  const double factor = a / 10.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int x0 = std::max(0, x - half), x1 = std::min(w - 1, x + half);
      const int y0 = std::max(0, y - half), y1 = std::min(h - 1, y + half);
      // The mean leaves out column x1 and row y: summed columns run x0..x1 - 1 and summed rows are
      // all of y0..y1 but y, so count equals the number of pixels added, 2 x 2 = 4 for half 1
      // inside the image.
      const int count = (x1 - x0) * (y1 - y0);
      for (int c = 0; c < 3; ++c) {
        long long sum = 0;
        for (int yy = y0; yy <= y1; ++yy)
          if (yy != y)
            for (int xx = x0; xx < x1; ++xx) sum += channel(src, xx, yy, c);
        const long long mean = count ? sum / count : 0;
        const int v = channel(src, x, y, c);
        // The result is v + (v - mean) * A / 10, truncated toward zero by the cast and then
        // limited: N 3, v 100 and mean 50 give 150.
        out.Scanline(y)[3 * x + c] = limit(static_cast<long long>((v - mean) * factor + v));
      }
    }
  return out;
}

// Each output pixel copies the whole colour of the darkest or brightest pixel, by IEGray, in its
// (2r + 1)-square window with clamped edges.
TIEBitmap referenceMorphPass(const TIEBitmap& src, int r, bool maximum) {
  TIEBitmap out = src.copy();
  const int w = src.Width(), h = src.Height();
  auto g = [&](int x, int y) {
    const TRGB p = pixel(src, x, y);
    return int(IEGray(p.r, p.g, p.b));
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int best = maximum ? 0 : 255, bx = -1, by = -1;
      for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx) {
          const int cx = std::clamp(xx, 0, w - 1), cy = std::clamp(yy, 0, h - 1);
          const int v = g(cx, cy);
          // Strict comparison keeps the first extreme in scan order, top row first and left to
          // right, so ties between different colours of equal gray always resolve the same way.
          if (maximum ? v > best : v < best) best = v, bx = cx, by = cy;
        }
      // bx stays -1 only when no pixel beats the start value, as for a maximum over an all-0
      // window; the pixel is then kept.
      if (bx >= 0) setPixel(out, x, y, pixel(src, bx, by));
    }
  return out;
}

// Filter 0 is one maximum pass, 1 one minimum pass, 2 minimum then maximum, 3 maximum then
// minimum; any other value copies the image.
TIEBitmap referenceMorph(const TIEBitmap& src, int r, int filter) {
  switch (filter) {
    case 0: return referenceMorphPass(src, r, true);
    case 1: return referenceMorphPass(src, r, false);
    case 2: return referenceMorphPass(referenceMorphPass(src, r, false), r, true);
    case 3: return referenceMorphPass(referenceMorphPass(src, r, true), r, false);
    default: return src.copy();
  }
}

TIEBitmap referenceBump(const TIEBitmap& src, int lx, int ly, int lw, int lh, TRGB colour, int sq) {
  // t[u][v] is 256 * (1 - distance of (u, v) from (128, 128) over 128), truncated and never below
  // 0: u = 112, v = 128 gives distance 0.125 and 224.
  int t[256][256];
  for (int u = 0; u < 256; ++u)
    for (int v = 0; v < 256; ++v) {
      const double gx = (u - 128) / 128.0, gy = (v - 128) / 128.0;
      const double l = std::max(0.0, 1 - std::sqrt(gx * gx + gy * gy));
      t[u][v] = static_cast<int>(l * 256);
    }
  // The centre would be 256; it becomes the mean of two diagonal neighbours, each trunc(256 * (1 -
  // sqrt(2) / 128)) = 253, so 253.
  t[128][128] = (t[129][129] + t[127][127]) / 2;
  TIEBitmap out = src.copy();
  const int w = src.Width(), h = src.Height();
  auto g = [&](int x, int y) {
    const TRGB p = pixel(src, x, y);
    return int(IEGray(p.r, p.g, p.b));
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Horizontal and vertical gray differences across the pixel; edge pixels stand in for their
      // missing neighbour.
      const int dx = g(std::min(x + 1, w - 1), y) - g(std::max(x - 1, 0), y);
      const int dy = g(x, std::min(y + 1, h - 1)) - g(x, std::max(y - 1, 0));
      // The offset from the light, scaled so that a distance of lw or lh maps to 128; the cast
      // truncates toward zero.
      const int nx = static_cast<int>(static_cast<double>(x - lx) / lw * 128);
      const int ny = static_cast<int>(static_cast<double>(y - ly) / lh * 128);
      // Gradient minus offset, recentred on 128 and limited to the table's 0..255.
      const int u = limit(dx - nx + 128), v = limit(dy - ny + 128);
      // sq is the percentage of the source kept; the light adds the rest, tinted by its colour, so
      // sq 100 gives amount 0 and the source unchanged.
      const double amount = static_cast<double>(t[u][v]) * (100 - sq) / 100;
      // Light colour in storage order, to line up with channel(src, x, y, c).
      const int col[3] = {colour.b, colour.g, colour.r};
      for (int c = 0; c < 3; ++c)
        out.Scanline(y)[3 * x + c] =
            limit(std::lrint(static_cast<double>(channel(src, x, y, c)) * sq / 100 + amount * col[c] / 255));
    }
  return out;
}

TIEBitmap referenceLens(const TIEBitmap& src, int x, int y, int lw, int lh, double n) {
  TIEBitmap out = src.copy();
  // A refraction index strictly between -1 and 1 leaves the image as it is.
  if (n > -1 && n < 1) return out;
  const int w = src.Width(), h = src.Height();
  const int hw = lw / 2, hh = lh / 2;
  // The lens rectangle is lw by lh, centred on (x, y) and clamped to the image; its right and
  // bottom pixels are not processed, since i and j stop below rw and rh.
  const int left = std::clamp(x - hw, 0, w - 1), right = std::clamp(x + hw, 0, w - 1);
  const int top = std::clamp(y - hh, 0, h - 1), bottom = std::clamp(y + hh, 0, h - 1);
  const int rw = right - left, rh = bottom - top;
  const double rx = rw / 2.0, ry = rh / 2.0;
  const double pi = std::numbers::pi;
  for (int i = 0; i < rw; ++i)
    for (int j = 0; j < rh; ++j) {
      // Pixel centres relative to the rectangle's centre, with yy growing upward.
      const double xx = i - rx + 0.5, yy = ry - j - 0.5;
      // Skips pixels outside the inscribed ellipse, where xx^2 / rx^2 + yy^2 / ry^2 would reach 1.
      if (yy * yy >= ry * ry - ry * ry * (xx * xx) / (rx * rx)) continue;
      const double r0 = std::min(rx, ry);
      // z is the height of a surface over the ellipse, min(rx, ry) at the centre; a negative index
      // turns it into a hollow.
      double z = std::sqrt((1 - xx * xx / (rx * rx) - yy * yy / (ry * ry)) * (r0 * r0));
      if (n < 0) z = -z;
      // ax has sine xx / sqrt(xx^2 + z^2); asin(sin(ax) / |n|) is the angle Snell's law gives for
      // index |n|, and the source moves by z times the tangent of their difference. For n = 1 both
      // angles match, so each pixel fetches itself.
      const double ax = pi / 2 - std::acos(xx / std::sqrt(xx * xx + z * z));
      const double nx = xx - z * std::tan(ax - std::asin(std::sin(ax) / std::fabs(n)));
      const double ay = pi / 2 - std::acos(yy / std::sqrt(yy * yy + z * z));
      const double ny = yy - z * std::tan(ay - std::asin(std::sin(ay) / std::fabs(n)));
      // Source coordinates are truncated toward zero and clamped to the image.
      const int sx = std::clamp(left + static_cast<int>(nx + rx), 0, w - 1);
      const int sy = std::clamp(top + static_cast<int>(ry - ny), 0, h - 1);
      setPixel(out, left + i, top + j, pixel(src, sx, sy));
    }
  return out;
}

// Rows from the bottom: row v of the definition is storage row h - 1 - v.
TIEBitmap referenceWave(const TIEBitmap& src, int amp, int len, int phase, bool reflective) {
  TIEBitmap out = src.copy();
  const int w = src.Width(), h = src.Height();
  // For even sizes the centre lies between pixels; xs and ys stretch the shorter axis so that
  // distance is measured as on a square.
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, pi = std::numbers::pi;
  const double xs = w < h ? double(h) / w : 1, ys = w > h ? double(w) / h : 1;
  const double phi = phase * pi / 180;
  auto p = [&](int u, int v, int c) { return double(channel(src, u, h - 1 - v, c)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) * xs, dy = (y - cy) * ys;
      const double d = std::sqrt(dx * dx + dy * dy);
      // a is 2 pi times distance over twice the wave length, plus the phase: distance 2, L 4 and
      // phase 0 give pi / 2.
      const double a = d / (2.0 * len) * (2 * pi) + phi;
      double sx, sy;
      // The reflective wave scales the offset from the centre by |sin a| * A; the other shifts
      // both coordinates by sin a * A over the axis stretch.
      if (reflective) {
        const double k = std::fabs(std::sin(a)) * amp;
        sx = cx + (x - cx) * k, sy = cy + (y - cy) * k;
      } else {
        const double k = std::sin(a) * amp;
        sx = x + k / xs, sy = y + k / ys;
      }
      // u and v stop at w - 2 and h - 2 so that u + 1 and v + 1 stay inside the image.
      const int u = std::clamp(static_cast<int>(sx), 0, w - 2), v = std::clamp(static_cast<int>(sy), 0, h - 2);
      // Fractional parts in [0, 1): a coordinate of -0.3 gives 0.7, paired with column 0 after the
      // clamp.
      double fx = sx - std::trunc(sx), fy = sy - std::trunc(sy);
      if (fx < 0) fx += 1;
      if (fy < 0) fy += 1;
      // Bilinear mix of four neighbours, truncated to a byte by the cast and written to the
      // bottom-up row matching y.
      for (int c = 0; c < 3; ++c)
        out.Scanline(h - 1 - y)[3 * x + c] =
            static_cast<std::uint8_t>((1 - fy) * ((1 - fx) * p(u, v, c) + fx * p(u + 1, v, c)) +
                                      fy * ((1 - fx) * p(u, v + 1, c) + fx * p(u + 1, v + 1, c)));
    }
  return out;
}

// ASSERT failures return from this helper only, so the first differing pixel is reported with both
// colours and the calling test carries on.
void expectSame(const TIEBitmap& got, const TIEBitmap& want) {
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x) {
      const TRGB a = pixel(got, x, y), b = pixel(want, x, y);
      ASSERT_TRUE(a == b) << "at " << x << "," << y << ": got " << int(a.r) << "," << int(a.g) << "," << int(a.b)
                          << " want " << int(b.r) << "," << int(b.g) << "," << int(b.b);
    }
}

// One-pixel, single-row, single-column and odd sizes, so windows and clamping meet every edge.
const std::pair<int, int> kSizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 2}, {13, 11}, {31, 6}};

}  // namespace

// ---------------------------------------------------------------- User filter

TEST(ApplyFilter, WorkedExamples) {
  // Identity with divisor 0 must give the image back, showing 0 is taken as 1.
  const int identity[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  const int edges[3][3] = {{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}};
  {
    SCOPED_TRACE("identity");
    TIEBitmap b = test::makeTestImage(17, 9);
    ApplyFilter(b, identity, 0);
    EXPECT_EQ(b, test::makeTestImage(17, 9));
  }
  {
    SCOPED_TRACE("8 / -1 on a uniform image");
    TIEBitmap b = uniform(6, 5, TRGB{200, 90, 7});
    ApplyFilter(b, edges, 1);
    expectSame(b, uniform(6, 5, gray(0)));
  }
  {
    SCOPED_TRACE("8 / -1, a pixel of 100 among 50");
    TIEBitmap b = uniform(5, 5, gray(50));
    setPixel(b, 2, 2, gray(100));
    ApplyFilter(b, edges, 1);
    EXPECT_EQ(pixel(b, 2, 2), gray(255));  // 800 - 400
    EXPECT_EQ(pixel(b, 1, 1), gray(50));   // |400 - 350 - 100| = 50: negative sums count
    EXPECT_EQ(pixel(b, 0, 0), gray(0));
  }
}

TEST(ApplyFilter, EqualsTheDefinitionForEveryDivisorRange) {
  // Random weights in -100..100 and a fresh image per divisor and size; the fixed seed makes
  // failures repeatable.
  std::mt19937 rng(7);
  // Divisors through each way of scaling: 1, the multiply-shift range, plain division, negative.
  const int divisors[] = {0, 1, 2, 3, 7, 9, 16, 99, 100, 127, 128, 200, 255, 256, 257, 1000, 40000, -1, -9};
  for (int divisor : divisors)
    for (auto [w, h] : kSizes) {
      SCOPED_TRACE(testing::Message() << "divisor " << divisor << ", " << w << " x " << h);
      int m[3][3];
      for (auto& row : m)
        for (int& v : row) v = static_cast<int>(rng() % 201) - 100;
      const TIEBitmap src = randomImage(w, h, rng());
      TIEBitmap b = src.copy();
      ApplyFilter(b, m, divisor);
      expectSame(b, referenceFilter(src, m, divisor));
    }
  {
    SCOPED_TRACE("the largest weights of the single-precision kernel");
    const int big[3][3] = {{7000, -7000, 7000}, {-7000, 7000, -6999}, {7000, -7000, 7000}};
    const TIEBitmap src = randomImage(9, 7, 4);
    for (int divisor : {1, 13, 255}) {
      TIEBitmap b = src.copy();
      ApplyFilter(b, big, divisor);
      expectSame(b, referenceFilter(src, big, divisor));
    }
  }
  // Weights up to 2^26 make sums around 2^26 * 255, about 1.7e10, beyond 32 bits; divisor 2^30
  // still leaves small quotients to compare.
  SCOPED_TRACE("coefficients too large for 32-bit sums");
  const int huge[3][3] = {{1 << 24, 0, -(1 << 24)}, {3, 1 << 26, 0}, {0, 0, -(1 << 25)}};
  const TIEBitmap src = randomImage(8, 6, 3);
  for (int divisor : {1, 7, 1 << 30}) {
    TIEBitmap b = src.copy();
    ApplyFilter(b, huge, divisor);
    expectSame(b, referenceFilter(src, huge, divisor));
  }
}

TEST(ApplyFilter, DividesEverySumExactly) {
  // Weights 256 and 1 on a pixel and its right neighbour: column 2j of row y sums 256 j + y,
  // so one image holds every sum 0 .. 65535, all that a quotient below 256 can come from.
  const int pair[3][3] = {{0, 0, 0}, {0, 256, 1}, {0, 0, 0}};
  // Even columns carry j and odd columns y, so the right neighbour of column 2j supplies the + y
  // term.
  TIEBitmap src(512, 256, ie24RGB);
  for (int y = 0; y < 256; ++y)
    for (int j = 0; j < 256; ++j) {
      setPixel(src, 2 * j, y, gray(j));
      setPixel(src, 2 * j + 1, y, gray(y));
    }
  // Every divisor 1..299 is checked against integer division of each sum; only green is read, the
  // image being gray.
  for (int divisor = 1; divisor < 300; ++divisor) {
    TIEBitmap b = src.copy();
    ApplyFilter(b, pair, divisor);
    for (int y = 0; y < 256; ++y)
      for (int j = 0; j < 256; ++j)
        ASSERT_EQ(channel(b, 2 * j, y, 1), limit((256 * j + y) / divisor))
            << "divisor " << divisor << ", sum " << 256 * j + y;
  }
}

// ---------------------------------------------------------------- Sharpen

TEST(Sharpen, WorkedExamples) {
  // N = 3: the window's last column and the pixel's own row are left out, so the mean is that
  // of (x-1, y-1), (x, y-1), (x-1, y+1), (x, y+1).
  TIEBitmap b = uniform(3, 3, gray(7));
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 2}, {1, 2}}) setPixel(b, x, y, gray(50));
  setPixel(b, 1, 1, gray(100));
  Sharpen(b, 10, 3);
  EXPECT_EQ(pixel(b, 1, 1), gray(150));

  struct Case {
    int amplitude, value, expected;
  };
  // N = 1: the means are 0 and every value is scaled by 1 + A / 10.
  const Case cases[] = {{10, 100, 200}, {5, 100, 150}, {1, 33, 36}, {50, 40, 240}, {50, 43, 255}, {10, 0, 0}};
  // A 1 and value 33: 33 + 3.3 = 36.3, truncated to 36; A 50 and value 43: 43 * 6 = 258, limited
  // to 255.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "A " << c.amplitude << ", value " << c.value);
    TIEBitmap u = uniform(4, 3, gray(c.value));
    Sharpen(u, c.amplitude, 1);
    expectSame(u, uniform(4, 3, gray(c.expected)));
  }
}

TEST(Sharpen, RunningSumsEqualTheDefinition) {
  std::mt19937 rng(11);
  // Windows up to 64 against images of at most 31 pixels, so windows often cover the whole image
  // and are cut at every edge.
  for (int n : {1, 2, 3, 4, 5, 8, 15, 31, 64})
    for (auto [w, h] : kSizes) {
      SCOPED_TRACE(testing::Message() << "N " << n << ", " << w << " x " << h);
      const int a = 1 + static_cast<int>(rng() % 50);
      const TIEBitmap src = randomImage(w, h, rng());
      TIEBitmap b = src.copy();
      Sharpen(b, a, n);
      expectSame(b, referenceSharpen(src, a, n));
    }
  SCOPED_TRACE("a window whose sums need 64 bits");
  const TIEBitmap src = randomImage(93, 93, 5);
  TIEBitmap b = src.copy();
  Sharpen(b, 17, 185);
  expectSame(b, referenceSharpen(src, 17, 185));
}

// ---------------------------------------------------------------- Bump map

TEST(BumpMapping, WorkedExamples) {
  const TIEBitmap src = test::makeTestImage(23, 17);
  {
    SCOPED_TRACE("SQ 100 keeps the image");
    TIEBitmap b = src.copy();
    BumpMapping(b, 5, 4, 30, 20, TRGB{10, 200, 30}, 100);
    EXPECT_EQ(b, src);
  }
  {
    SCOPED_TRACE("no light width or height");
    TIEBitmap b = src.copy();
    // Zero light width or height must leave the image as it was rather than divide by zero.
    BumpMapping(b, 5, 4, 0, 20, TRGB{255, 255, 255}, 0);
    BumpMapping(b, 5, 4, 20, 0, TRGB{255, 255, 255}, 0);
    EXPECT_EQ(b, src);
  }
  // A flat image, SQ 0, white light at (10, 5), 8 x 4.
  TIEBitmap flat = uniform(40, 20, gray(90));
  BumpMapping(flat, 10, 5, 8, 4, TRGB{255, 255, 255}, 0);
  EXPECT_EQ(pixel(flat, 10, 5), gray(253));  // u = v = 128: the replaced centre of the table
  EXPECT_EQ(pixel(flat, 18, 5), gray(0));    // LW to the right: u = 0
  EXPECT_EQ(pixel(flat, 30, 12), gray(0));
  EXPECT_EQ(pixel(flat, 10, 9), gray(0));  // LH below: v = 0
  // One step right: nx = trunc(1 / 8 * 128) = 16, u = 112, T = trunc((1 - 16/128) * 256) = 224.
  EXPECT_EQ(pixel(flat, 11, 5), gray(224));
}

TEST(BumpMapping, EqualsTheDefinition) {
  // Light positions from -5 to 14, outside the smaller images too, sizes 1..40 and a random colour
  // per case.
  std::mt19937 rng(3);
  for (auto [w, h] : kSizes)
    for (int sq : {0, 30, 55, 100}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << ", SQ " << sq);
      const TIEBitmap src = randomImage(w, h, rng());
      const TRGB colour{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
      const int lx = static_cast<int>(rng() % 20) - 5, ly = static_cast<int>(rng() % 20) - 5;
      const int lw = 1 + static_cast<int>(rng() % 40), lh = 1 + static_cast<int>(rng() % 40);
      TIEBitmap b = src.copy();
      BumpMapping(b, lx, ly, lw, lh, colour, sq);
      expectSame(b, referenceBump(src, lx, ly, lw, lh, colour, sq));
    }
}

// ---------------------------------------------------------------- Lens

namespace {
// Red and green give a pixel's own column and row, so results show where each pixel came from.
TIEBitmap coordinateImage(int w, int h) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) setPixel(b, x, y, TRGB{7, std::uint8_t(y), std::uint8_t(x)});
  return b;
}
}  // namespace

// n = 1 makes each pixel fetch itself and any n between -1 and 1 is refused, so the image must not
// change.
TEST(Lens, RefractionOneAndWeakRefractionChangeNothing) {
  const TIEBitmap src = test::makeTestImage(41, 37);
  for (double n : {1.0, 0.0, 0.5, -0.99, 0.999}) {
    SCOPED_TRACE(n);
    TIEBitmap b = src.copy();
    lens(b, 20, 18, 30, 24, n);
    EXPECT_EQ(b, src);
  }
}

TEST(Lens, EqualsTheDefinition) {
  struct Case {
    int x, y, lw, lh;
    double n;
  };
  // Even and odd sizes, negative indices, lenses cut off at the image edge, one larger than the
  // image, a 1 x 1 lens that processes nothing and a very large index.
  const Case cases[] = {
      {20, 15, 30, 20, 2.0},  {20, 15, 31, 21, 1.7},  {20, 15, 40, 30, -1.5}, {3, 4, 30, 30, 5.0},
      {38, 28, 25, 17, 1.2},  {20, 15, 100, 100, 3},  {10, 10, 7, 40, -4.0},  {20, 15, 1, 1, 2.0},
      {0, 0, 80, 60, 1000.0}, {20, 15, 16, 16, -1.0},
  };
  const TIEBitmap src = randomImage(41, 31, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.lw << " x " << c.lh << " n " << c.n);
    TIEBitmap b = src.copy();
    lens(b, c.x, c.y, c.lw, c.lh, c.n);
    expectSame(b, referenceLens(src, c.x, c.y, c.lw, c.lh, c.n));
  }
}

TEST(Lens, BendsInsideTheEllipseSymmetrically) {
  const int size = 61;
  const TIEBitmap src = coordinateImage(size, size);
  for (double n : {1.5, 3.0, -2.0}) {
    SCOPED_TRACE(n);
    TIEBitmap b = src.copy();
    lens(b, 30, 30, 40, 40, n);  // rectangle 10 .. 49, ellipse radius 20
    int moved = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const TRGB p = pixel(b, x, y);
        // The same ellipse test the lens uses, for rectangle 10..49 with radii 20.
        const double ex = (x - 10) - 20 + 0.5, ey = (y - 10) - 20 + 0.5;
        const bool inside = x >= 10 && x < 50 && y >= 10 && y < 50 && ex * ex + ey * ey < 20 * 20;
        if (!inside) {
          ASSERT_EQ(p, pixel(src, x, y)) << x << "," << y;
          continue;
        }
        moved += p.r != x || p.g != y;
        // Mirror images across the lens centre (column 10 + 20 - 0.5) are moved by the same
        // amount in opposite directions. A diverging lens (n < 0) can fetch from left of the
        // rectangle, where trunc rounds toward the rectangle and breaks the mirror by a pixel.
        const int mx = 59 - x;
        const TRGB q = pixel(b, mx, y);
        if (p.r < 10 || p.r >= 50 || q.r < 10 || q.r >= 50) continue;
        EXPECT_EQ(p.r - x, -(q.r - mx)) << x << "," << y;
        // Rows move by the same amount on both sides, since mirroring leaves the row unchanged.
        EXPECT_EQ(p.g - y, q.g - y) << x << "," << y;
      }
    // More than 100 pixels inside must have moved, so the lens really refracted.
    EXPECT_GT(moved, 100);
  }
}

// ---------------------------------------------------------------- Wave

TEST(Wave, NoAmplitudeOrWaveLengthChangesNothing) {
  // Amplitude 0 or wave length 0 must leave the image unchanged for both kinds of wave.
  const TIEBitmap src = test::makeTestImage(19, 12);
  for (auto [a, l] : {std::pair{0, 10}, {5, 0}, {0, 0}}) {
    TIEBitmap b = src.copy();
    wave(b, a, l, 30, false);
    wave(b, a, l, 30, true);
    EXPECT_EQ(b, src);
  }
}

TEST(Wave, EqualsTheDefinition) {
  struct Case {
    int w, h, amp, len, phase;
    bool reflective;
  };
  // Square, tall and wide images, phases around the circle, wave length 1, and negative amplitude
  // and wave length.
  const Case cases[] = {
      {23, 17, 3, 6, 40, false}, {23, 17, 3, 6, 40, true},   {16, 16, 2, 5, 0, false},  {16, 16, 1, 9, 300, true},
      {12, 29, 4, 7, 90, false}, {12, 29, 2, 3, 180, true},  {30, 9, 40, 4, 10, false}, {30, 9, 1, 1, 359, true},
      {8, 8, -3, 5, 45, false},  {9, 13, 2, -6, 270, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " A " << c.amp << " L " << c.len << " P " << c.phase
                                    << (c.reflective ? " reflective" : ""));
    // Seeded by the area, so each case gets its own image.
    const TIEBitmap src = randomImage(c.w, c.h, c.w * c.h);
    TIEBitmap b = src.copy();
    wave(b, c.amp, c.len, c.phase, c.reflective);
    expectSame(b, referenceWave(src, c.amp, c.len, c.phase, c.reflective));
  }
}

TEST(Wave, ReflectiveSamplesThePixelItselfWhereTheSineIsOne) {
  // 9 x 9, centre (4, 4); at distance 2 with L = 4 and phase 0, a = 2 / 8 * 2 pi = pi / 2.
  const TIEBitmap src = randomImage(9, 9, 21);
  TIEBitmap b = src.copy();
  wave(b, 1, 4, 0, true);
  // The centre has distance 0, so a = 0 and |sin a| = 0 put its source at the centre too;
  // EXPECT_NE shows other pixels did move.
  for (auto [x, y] : {std::pair{6, 4}, {2, 4}, {4, 6}, {4, 2}, {4, 4}}) EXPECT_EQ(pixel(b, x, y), pixel(src, x, y));
  EXPECT_NE(b, src);
}

TEST(Wave, RowsCountFromTheBottom) {
  // At the centre d = 0, so a = phase = 90 degrees and k = A: the source is one pixel right and
  // one row up in bottom-up rows, which is one row up on screen too.
  const TIEBitmap src = coordinateImage(9, 9);
  TIEBitmap b = src.copy();
  wave(b, 1, 7, 90, false);
  EXPECT_EQ(pixel(b, 4, 4), pixel(src, 5, 3));
}

TEST(Wave, OnePixelWideOrHighImagesSampleTheirOnlyColumnOrRow) {
  // With no second column or row to blend, a uniform image must still come out unchanged under
  // both kinds of wave.
  for (auto [w, h] : {std::pair{1, 9}, {9, 1}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const TIEBitmap src = uniform(w, h, TRGB{10, 20, 30});
    TIEBitmap b = src.copy();
    wave(b, 3, 5, 10, false);
    wave(b, 3, 5, 10, true);
    EXPECT_EQ(b, src);  // a uniform image stays uniform: no read outside the image
  }
}

TEST(Wave, OtherFormatsSampleAsColourDoes) {
  // A colour image reduced to gray and back, so converting it to each format below loses nothing
  // and the colour result is the reference for all of them.
  const TIEBitmap colour = [] {
    TIEBitmap b = randomImage(23, 15, 4);
    IEConvertPixelFormat(b, ie8g);
    IEConvertPixelFormat(b, ie24RGB);  // gray, as every format below can hold
    return b;
  }();
  TIEBitmap expected = colour.copy();
  wave(expected, 3, 6, 40, false);

  {
    SCOPED_TRACE("ie8g: the byte channel as each colour channel");
    TIEBitmap g = colour.copy();
    IEConvertPixelFormat(g, ie8g);
    wave(g, 3, 6, 40, false);
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x) ASSERT_EQ(g.Scanline(y)[x], pixel(expected, x, y).r);
  }
  {
    SCOPED_TRACE("ie1g: the sample of 0 and 255 thresholded at 128");
    TIEBitmap bw(23, 15, ie1g);
    // Random black and white bits; after the wave, the colour copy's red at or above 128 decides
    // each bit.
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 23; ++x) bw.setBit(x, y, (test::noise(x, y, 1) & 1) != 0);
    TIEBitmap asColour = bw.copy();
    IEConvertPixelFormat(asColour, ie24RGB);
    wave(asColour, 2, 5, 0, false);
    wave(bw, 2, 5, 0, false);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 23; ++x) ASSERT_EQ(bw.getBit(x, y), pixel(asColour, x, y).r >= 128) << x << "," << y;
  }
  {
    SCOPED_TRACE("ie8p: indices are picked, never blended");
    // Indices alternate between 10 and 200, so any blended index would show up as another value.
    TIEBitmap p(23, 15, ie8p);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 23; ++x) p.Scanline(y)[x] = static_cast<std::uint8_t>(((x + y) % 2) ? 10 : 200);
    wave(p, 3, 6, 40, false);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 23; ++x) ASSERT_TRUE(p.Scanline(y)[x] == 10 || p.Scanline(y)[x] == 200);
  }
  {
    SCOPED_TRACE("ieCIELab: a and b are signed");
    TIEBitmap lab(23, 15, ieCIELab);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 23; ++x) {
        std::uint8_t* q = lab.Scanline(y) + 3 * x;
        // L at 128, a and b stored as two's complement; blending them as unsigned bytes would give
        // values far outside these small signed ranges.
        q[0] = 128;
        q[1] = (x % 2) ? 1 : 0xFF;  // +1 and -1
        q[2] = (y % 2) ? 0xFE : 2;  // -2 and +2
      }
    wave(lab, 3, 6, 40, false);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 23; ++x) {
        const std::uint8_t* q = lab.Scanline(y) + 3 * x;
        ASSERT_LE(std::abs(static_cast<std::int8_t>(q[1])), 1);
        ASSERT_LE(std::abs(static_cast<std::int8_t>(q[2])), 2);
      }
  }
  {
    SCOPED_TRACE("ie32f: not truncated");
    TIEBitmap f = colour.copy();
    // The floats hold gray as a fraction of 1, so v * 255 must be within 1 of the byte result.
    IEConvertPixelFormat(f, ie32f);
    wave(f, 3, 6, 40, false);
    for (int y = 0; y < f.Height(); ++y)
      for (int x = 0; x < f.Width(); ++x) {
        float v;
        std::memcpy(&v, f.Scanline(y) + 4 * x, 4);
        ASSERT_NEAR(v * 255, pixel(expected, x, y).r, 1.0);
      }
  }
}

// ---------------------------------------------------------------- Morph filters

TEST(MorphFilter, WorkedExamples) {
  // Radius 1 on 7 x 7: a white dot grows into the 3 x 3 square around it under maximum and
  // vanishes under minimum.
  TIEBitmap dot = uniform(7, 7, gray(0));
  setPixel(dot, 3, 3, gray(255));
  TIEBitmap square = uniform(7, 7, gray(0));
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) setPixel(square, x, y, gray(255));
  TIEBitmap hole = uniform(7, 7, gray(255));
  setPixel(hole, 3, 3, gray(0));

  struct Case {
    const char* name;
    const TIEBitmap* in;
    int filter;
    const TIEBitmap* out;
  };
  const TIEBitmap black = uniform(7, 7, gray(0)), white = uniform(7, 7, gray(255));
  const Case cases[] = {
      {"maximum grows a white dot", &dot, 0, &square},
      {"minimum removes it", &dot, 1, &black},
      {"opening removes it", &dot, 2, &black},
      {"closing fills a black dot", &hole, 3, &white},
      {"unknown filter", &dot, 4, &dot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap b = c.in->copy();
    MorphFilter(b, 1, c.filter);
    expectSame(b, *c.out);
  }
}

TEST(MorphFilter, FastPassesEqualTheLiteralScan) {
  std::mt19937 rng(5);
  // Radius 0 to 8 against every size and all four filters; the colour count alternates between 6
  // and 10.
  for (int r : {0, 1, 2, 3, 5, 8})
    for (auto [w, h] : kSizes)
      for (int filter = 0; filter < 4; ++filter) {
        SCOPED_TRACE(testing::Message() << "r " << r << ", " << w << " x " << h << ", filter " << filter);
        // Few colours with shared gray values: the first in scan order must win ties.
        const TIEBitmap src = randomImage(w, h, rng(), (filter + r) % 2 ? 6 : 10);
        TIEBitmap b = src.copy();
        MorphFilter(b, r, filter);
        expectSame(b, referenceMorph(src, r, filter));
      }
  // A radius of 64 on a 300-wide image, and a 210000-column image, run as filters 0 and 3.
  for (auto [w, h, r] : {std::tuple{300, 7, 64}, {210000, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h << ", r " << r);  // the second goes in column stripes
    const TIEBitmap src = randomImage(w, h, 8, 10);
    for (int filter : {0, 3}) {
      TIEBitmap b = src.copy();
      MorphFilter(b, r, filter);
      expectSame(b, referenceMorph(src, r, filter));
    }
  }
}

// ---------------------------------------------------------------- all of them

TEST(Effects, FormatsOtherThanColourAreLeftAlone) {
  // Filter, sharpen, bump map, lens and morphology; wave samples other formats, as tested above,
  // so it joins only the empty-bitmap call.
  const std::function<void(TIEBitmap&)> ops[] = {
      [](TIEBitmap& b) {
        const int m[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
        ApplyFilter(b, m, 16);
      },
      [](TIEBitmap& b) { Sharpen(b, 20, 5); },
      [](TIEBitmap& b) {
        BumpMapping(b, 3, 3, 10, 10, TRGB{255, 255, 255}, 20);
      },
      [](TIEBitmap& b) { lens(b, 6, 5, 10, 8, 2.5); },
      [](TIEBitmap& b) { MorphFilter(b, 2, 3); },
  };
  for (TIEPixelFormat f : {ie1g, ie8p, ie8g, ie16g, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB})
    for (const auto& op : ops) {
      SCOPED_TRACE(IEPixelFormatName(f));
      const TIEBitmap src = test::noiseImage(f, 13, 11, false);
      TIEBitmap b = src.copy();
      op(b);
      EXPECT_EQ(b, src);
    }
  // A default-constructed bitmap must pass through every operation and through wave without
  // failing.
  TIEBitmap none;
  for (const auto& op : ops) op(none);
  wave(none, 1, 1, 0, false);
}

// The effect runs through PreviewDialogOperation: pixels outside the elliptical mask keep their
// values, more than 50 inside change, and one undo entry carries the operation's caption.
TEST(Effects, DialogOkWritesBackThroughACircleWithOneUndo) {
  TIEBitmapView view;
  view.Bitmap = randomImage(24, 20, 9);
  const TIEBitmap before = view.Bitmap.copy();
  view.SelectEllipse(4, 3, 18, 17);
  TImageProc proc;
  proc.AttachedView = &view;
  ASSERT_TRUE(proc.PreviewDialogOperation("Morph filters", [](TIEBitmap& work) { MorphFilter(work, 2, 0); }));
  int changed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      if (view.Mask.GetPixel(x, y))
        changed += !(pixel(view.Bitmap, x, y) == pixel(before, x, y));
      else
        ASSERT_EQ(pixel(view.Bitmap, x, y), pixel(before, x, y)) << x << "," << y;
    }
  EXPECT_GT(changed, 50);
  EXPECT_EQ(proc.UndoCount(), 1);
  EXPECT_EQ(proc.UndoCaption(0), "Morph filters");
}
