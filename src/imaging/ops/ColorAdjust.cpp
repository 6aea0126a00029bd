#include "imaging/ops/ColorAdjust.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/Progress.h"
#include "imaging/ops/OpsCommon.h"

namespace pictaro {

namespace {

using Table = std::array<std::uint8_t, 256>;

bool isRGB(const TIEBitmap& b) { return !b.empty() && b.PixelFormat() == ie24RGB; }

// One table per channel; ie24RGB keeps blue, green, red.
void applyTables(TIEBitmap& b, const Table& red, const Table& green, const Table& blue) {
  // Local copies: the pixel stores cannot alias them, so the compiler keeps them in place.
  const Table tR = red, tG = green, tB = blue;
  const int w = b.Width();
  for (int y = 0; y < b.Height(); ++y) {
    IEProgress(y, b.Height());
    std::uint8_t* p = b.Scanline(y);
    int x = 0;
    // Four pixels a step: independent loads and stores the processor can overlap.
    for (; x + 4 <= w; x += 4, p += 12) {
      const std::uint8_t b0 = tB[p[0]], g0 = tG[p[1]], r0 = tR[p[2]], b1 = tB[p[3]], g1 = tG[p[4]], r1 = tR[p[5]];
      const std::uint8_t b2 = tB[p[6]], g2 = tG[p[7]], r2 = tR[p[8]], b3 = tB[p[9]], g3 = tG[p[10]], r3 = tR[p[11]];
      p[0] = b0, p[1] = g0, p[2] = r0, p[3] = b1, p[4] = g1, p[5] = r1;
      p[6] = b2, p[7] = g2, p[8] = r2, p[9] = b3, p[10] = g3, p[11] = r3;
    }
    for (; x < w; ++x, p += 3) {
      p[0] = tB[p[0]];
      p[1] = tG[p[1]];
      p[2] = tR[p[2]];
    }
  }
}

Table identityTable() {
  Table t;
  for (int j = 0; j < 256; ++j) t[j] = static_cast<std::uint8_t>(j);
  return t;
}

// IELimitRound for values that may lie far beyond any integer (arguments outside the dialog's
// ranges): those are brought near the byte range first, which changes no result.
std::uint8_t limitRound(double v) { return IELimitRound(v < -1 ? -1 : (v > 256 ? 256 : v)); }

// Offsets far outside the dialog's ranges would overflow the integer sums; these bounds give
// the same results for every offset within them.
int clampOffset(int v, int bound) { return v < -bound ? -bound : (v > bound ? bound : v); }

// Reduces a hue offset beyond a full turn; offsets within one turn are kept as they are, since
// the hue is wrapped only once.
int reduceHue(int h) { return (h > 360 || h < -360) ? h % 360 : h; }

// Packs an output colour as 0x01RRGGBB; the high byte marks a filled cache slot.
constexpr std::uint32_t kFilled = 0x01000000u;
std::uint32_t pack(int r, int g, int b) {
  return kFilled | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

// ---- HSL -------------------------------------------------------------------------------------

struct HslShift {
  double h, s, l;
  std::array<double, 256> unit;  // j / 255
};

// IERound for values well inside +-2^51, without a library call: adding and taking away
// 1.5 x 2^52 leaves the value rounded to an integer in the current (nearest, halves to even)
// rounding mode.
int roundNear(double v) {
  constexpr double kShift = 6755399441055744.0;
  return static_cast<int>((v + kShift) - kShift);
}
std::uint8_t limitRoundNear(double v) { return IELimit(roundNear(v)); }

double hslValue(double x, double m1, double m2) {
  if (x < 0)
    x += 1;
  else if (x > 1)
    x -= 1;
  if (6 * x < 1) return m1 + (m2 - m1) * (6 * x);
  if (2 * x < 1) return m2;
  if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
  return m1;
}

std::uint32_t hslPixel(int R, int G, int B, const HslShift& k) {
  const double r = k.unit[R], g = k.unit[G], b = k.unit[B];
  const double mx = std::max(r, std::max(g, b));
  const double mn = std::min(r, std::min(g, b));
  const double L = (mx + mn) / 2;
  double H = 0, S = 0;
  if (mx != mn) {
    S = L >= 0.5 ? (mx - mn) / (2 - mx - mn) : (mx - mn) / (mx + mn);
    const double d = mx - mn;
    if (mx == r)
      H = (g - b) / d;
    else if (mx == g)
      H = (b - r) / d + 2;
    else
      H = (r - g) / d + 4;
    H = H / 6;
    if (H < 0) H += 1;
  }
  double H2 = H + k.h;
  double S2 = S + k.s;
  double L2 = L + k.l;
  if (H2 < 0)
    H2 += 1;
  else if (H2 > 1)
    H2 -= 1;
  S2 = S2 < 0 ? 0 : (S2 > 1 ? 1 : S2);
  L2 = L2 < 0 ? 0 : (L2 > 1 ? 1 : L2);
  double oR, oG, oB;
  if (S2 == 0) {
    oR = oG = oB = L2;
  } else {
    const double m2 = L2 > 0.5 ? S2 + L2 - S2 * L2 : L2 * (S2 + 1);
    const double m1 = 2 * L2 - m2;
    oR = hslValue(H2 + 1.0 / 3, m1, m2);
    oG = hslValue(H2, m1, m2);
    oB = hslValue(H2 - 1.0 / 3, m1, m2);
  }
  return pack(limitRoundNear(oR * 255), limitRoundNear(oG * 255), limitRoundNear(oB * 255));
}

// ---- HSV -------------------------------------------------------------------------------------

// Channel bytes to the 0 .. 99 scale and back.
struct HsvScale {
  std::array<std::uint8_t, 256> in;
  std::array<std::uint8_t, 100> out;
  HsvScale() {
    for (int j = 0; j < 256; ++j) in[j] = static_cast<std::uint8_t>(IERound(j / 255.0 * 99));
    for (int j = 0; j < 100; ++j) out[j] = static_cast<std::uint8_t>(IERound(j / 99.0 * 255));
  }
};

// r, g, b on the 0 .. 99 scale; returns the result on that scale, packed.
std::uint32_t hsvScaled(int r, int g, int b, int h, int s, int v) {
  const int V = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  const int d = V - mn;
  const int S = V == 0 ? 0 : d * 99 / V;
  int H = 0;
  if (S != 0) {
    if (r == V)
      H = (g - b) * 60 / d;
    else if (g == V)
      H = (b - r) * 60 / d + 120;
    else
      H = (r - g) * 60 / d + 240;
    if (H < 0) H += 360;
  }
  int H2 = H + h, S2 = S + s, V2 = V + v;
  if (H2 < 0)
    H2 += 360;
  else if (H2 >= 360)
    H2 -= 360;
  S2 = S2 < 0 ? 0 : (S2 >= 100 ? 99 : S2);
  V2 = V2 < 0 ? 0 : (V2 >= 100 ? 99 : V2);
  if (S2 == 0) return pack(V2, V2, V2);
  const int k = H2 % 60;
  const int t = V2 - S2 * V2 * (60 - k) / 5940;
  const int q = V2 - S2 * V2 * k / 5940;
  const int p = V2 - S2 * V2 / 99;
  switch (H2 / 60) {
    case 0: return pack(V2, t, p);
    case 1: return pack(q, V2, p);
    case 2: return pack(p, V2, t);
    case 3: return pack(p, q, V2);
    case 4: return pack(t, p, V2);
    default: return pack(V2, p, q);
  }
}

}  // namespace

void GetMediaContrastRGB(const TIEBitmap& bitmap, int& mR, int& mG, int& mB) {
  if (!isRGB(bitmap)) {
    mR = mG = mB = 128;
    return;
  }
  const int w = bitmap.Width();
  std::int64_t totalR = 0, totalG = 0, totalB = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.Scanline(y);
    std::int64_t sR = 0, sG = 0, sB = 0;
    for (int x = 0; x < w; ++x, p += 3) {
      sB += p[0];
      sG += p[1];
      sR += p[2];
    }
    totalR += sR / w;
    totalG += sG / w;
    totalB += sB / w;
  }
  mR = static_cast<int>(totalR / bitmap.Height());
  mG = static_cast<int>(totalG / bitmap.Height());
  mB = static_cast<int>(totalB / bitmap.Height());
}

void ContrastRGB(TIEBitmap& bitmap, int q, int mR, int mG, int mB) {
  if (!isRGB(bitmap)) return;
  const double f = q >= 0 ? q / 10.0 + 1 : 1 - std::sqrt(static_cast<double>(-static_cast<std::int64_t>(q))) / 10;
  Table tR, tG, tB;
  for (int j = 0; j < 256; ++j) {
    tR[j] = limitRound((static_cast<double>(j) - mR) * f + mR);
    tG[j] = limitRound((static_cast<double>(j) - mG) * f + mG);
    tB[j] = limitRound((static_cast<double>(j) - mB) * f + mB);
  }
  applyTables(bitmap, tR, tG, tB);
}

void IntensityRGBall(TIEBitmap& bitmap, int dR, int dG, int dB) {
  if (!isRGB(bitmap)) return;
  dR = clampOffset(dR, 256);
  dG = clampOffset(dG, 256);
  dB = clampOffset(dB, 256);
  Table tR, tG, tB;
  for (int j = 0; j < 256; ++j) {
    tR[j] = IELimit(j + dR);
    tG[j] = IELimit(j + dG);
    tB[j] = IELimit(j + dB);
  }
  applyTables(bitmap, tR, tG, tB);
}

void HSLvar(TIEBitmap& bitmap, int h, int s, int l) {
  if (!isRGB(bitmap)) return;
  HslShift k{reduceHue(h) / 360.0, s / 100.0, l / 100.0, {}};
  for (int j = 0; j < 256; ++j) k.unit[j] = j / 255.0;
  const int w = bitmap.Width();
  // Neighbouring pixels often share their colour; remembering the last one is free and exact.
  // (A larger cache of colours does not pay: a photograph's noise makes most colours new.)
  std::uint32_t lastKey = 0, last = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    IEProgress(y, bitmap.Height());
    std::uint8_t* p = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const std::uint32_t key = kFilled | p[0] | (p[1] << 8) | (p[2] << 16);
      if (key != lastKey) {
        last = hslPixel(p[2], p[1], p[0], k);
        lastKey = key;
      }
      p[0] = static_cast<std::uint8_t>(last);
      p[1] = static_cast<std::uint8_t>(last >> 8);
      p[2] = static_cast<std::uint8_t>(last >> 16);
    }
  }
}

void HSVvar(TIEBitmap& bitmap, int h, int s, int v) {
  if (!isRGB(bitmap)) return;
  h = reduceHue(h);
  s = clampOffset(s, 200);
  v = clampOffset(v, 200);
  const HsvScale scale;
  const int w = bitmap.Width();
  // The result depends only on the colour on the 0 .. 99 scale: a million colours at most, so
  // on a large image each is worked out once and looked up after.
  const bool cached = static_cast<std::int64_t>(w) * bitmap.Height() >= (1 << 16);
  std::vector<std::uint32_t> cache(cached ? 100 * 100 * 100 : 0);
  for (int y = 0; y < bitmap.Height(); ++y) {
    IEProgress(y, bitmap.Height());
    std::uint8_t* p = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int r = scale.in[p[2]], g = scale.in[p[1]], b = scale.in[p[0]];
      std::uint32_t out;
      if (cached) {
        std::uint32_t& slot = cache[(r * 100 + g) * 100 + b];
        if (!slot) slot = hsvScaled(r, g, b, h, s, v);
        out = slot;
      } else {
        out = hsvScaled(r, g, b, h, s, v);
      }
      p[0] = scale.out[out & 0xFF];
      p[1] = scale.out[(out >> 8) & 0xFF];
      p[2] = scale.out[(out >> 16) & 0xFF];
    }
  }
}

void GammaCorrect(TIEBitmap& bitmap, double gamma, TIERGBChannels channels) {
  if (!isRGB(bitmap) || !(gamma > 0) || !std::isfinite(gamma) || channels.empty()) return;
  Table t;
  for (int j = 0; j < 256; ++j) {
    t[j] = IELimitRound(std::pow(j / 255.0, 1 / gamma) * 255);
  }
  const Table id = identityTable();
  applyTables(bitmap, channels.red ? t : id, channels.green ? t : id, channels.blue ? t : id);
}

void IEApplyThreshold(TIEBitmap& bitmap, TRGB down, TRGB up, TRGB downValue, TRGB upValue) {
  if (!isRGB(bitmap)) return;
  if (down == TRGB{0, 0, 0} && up == TRGB{255, 255, 255}) return;
  auto table = [](int d, int u, int dv, int uv) {
    Table t;
    for (int j = 0; j < 256; ++j) {
      int c = j <= d ? dv : j;
      if (c > u) c = uv;
      t[j] = static_cast<std::uint8_t>(c);
    }
    return t;
  };
  applyTables(bitmap, table(down.r, up.r, downValue.r, upValue.r), table(down.g, up.g, downValue.g, upValue.g),
              table(down.b, up.b, downValue.b, upValue.b));
}

void IEHistEqualize(TIEBitmap& bitmap, TRGB low, TRGB high) {
  if (!isRGB(bitmap)) return;
  const TRGB h{std::max<std::uint8_t>(high.b, 1), std::max<std::uint8_t>(high.g, 1), std::max<std::uint8_t>(high.r, 1)};
  if (h == low) return;
  auto table = [](int lo, int hi) {
    const double d = lo == 255 ? 1 : 255 - lo;
    Table t1, t;
    for (int j = 0; j < 256; ++j) t1[j] = IELimitRound((j - lo) / d * 255);
    for (int j = 0; j < 256; ++j) t[j] = IELimitRound(static_cast<double>(t1[j]) / hi * 255);
    return t;
  };
  applyTables(bitmap, table(low.r, h.r), table(low.g, h.g), table(low.b, h.b));
}

}  // namespace pictaro
