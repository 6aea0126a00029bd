#include "imaging/ops/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "imaging/Orientation.h"
#include "imaging/PixelConvert.h"
#include "imaging/Progress.h"
#include "imaging/ops/OpsCommon.h"

namespace pictaro {

namespace {

// ---- Background colours in any pixel format ----------------------------------------------

// A 1-bit image shows the background white only when none of its bytes is zero.
bool whiteBackground(TRGB bg) { return bg.r != 0 && bg.g != 0 && bg.b != 0; }

int nearestPaletteEntry(const std::array<TRGB, 256>& palette, TRGB c) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// The bytes of one pixel of `like`'s format showing `bg` (formats of whole bytes): the palette's
// nearest entry, else the colour converted as the whole image would be.
std::array<std::uint8_t, 8> backgroundBytes(const TIEBitmap& like, TRGB bg) {
  std::array<std::uint8_t, 8> out{};
  const TIEPixelFormat f = like.PixelFormat();
  if (f == ie8p) {
    out[0] = static_cast<std::uint8_t>(nearestPaletteEntry(like.Palette(), bg));
  } else if (f == ie24RGB) {
    out = {bg.b, bg.g, bg.r};
  } else if (f != ie1g) {
    TIEBitmap one(1, 1, ie24RGB);
    std::memcpy(one.Scanline(0), &bg, 3);
    IEConvertPixelFormat(one, f);
    std::memcpy(out.data(), one.Scanline(0), static_cast<std::size_t>(one.BitsPerPixel() / 8));
  }
  return out;
}

// Fills the whole bitmap with the background colour.
void fillBackground(TIEBitmap& b, TRGB bg) {
  if (b.empty()) return;
  if (b.PixelFormat() == ie1g) {
    std::memset(b.bits(), whiteBackground(bg) ? 0xFF : 0, b.byteCount());
    return;
  }
  const std::size_t p = static_cast<std::size_t>(b.BitsPerPixel() / 8);
  const auto px = backgroundBytes(b, bg);
  std::uint8_t* first = b.Scanline(0);
  for (int x = 0; x < b.Width(); ++x) std::memcpy(first + x * p, px.data(), p);
  for (int y = 1; y < b.Height(); ++y) std::memcpy(b.Scanline(y), first, b.Width() * p);
}

// ---- Exact turns -------------------------------------------------------------------------

// The orientation that turns a picture by `angle` degrees when the angle is a whole multiple of
// 90 (1 for a full turn), else 0.
int quarterTurnOrientation(double angle) {
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360;
  if (r == 0) return 1;
  if (r == 90) return 8;
  if (r == 180) return 3;
  if (r == 270) return 6;
  return 0;
}

// ---- Inverse mapping of the interpolating and nearest-pixel rotations ----------------------

// The result is the rotated image's bounding box, rounded; its pixel (x, y) shows the source at
// (u0 + x cos - y sin, v0 + x sin + y cos), pixel centres at whole numbers, centre on centre.
struct InverseMap {
  int width = 1, height = 1;
  double cs = 1, sn = 0, u0 = 0, v0 = 0;
};

InverseMap inverseMap(int W, int H, double angle) {
  InverseMap m;
  const double a = std::fmod(angle, 360.0) * std::numbers::pi / 180;
  m.cs = std::cos(a);
  m.sn = std::sin(a);
  m.width = std::max(1, IERound(W * std::fabs(m.cs) + H * std::fabs(m.sn)));
  m.height = std::max(1, IERound(W * std::fabs(m.sn) + H * std::fabs(m.cs)));
  const double dx = 0.5 - m.width / 2.0, dy = 0.5 - m.height / 2.0;
  m.u0 = W / 2.0 - 0.5 + dx * m.cs - dy * m.sn;
  m.v0 = H / 2.0 - 0.5 + dx * m.sn + dy * m.cs;
  return m;
}

// Source positions along one result row in 32.32 fixed point: the whole part is an arithmetic
// shift (floor also left of the image), and the steps add up without drift worth a pixel.
struct RowWalk {
  static constexpr double kScale = 4294967296.0;
  std::int64_t u, v, du, dv;
  RowWalk(const InverseMap& m, int y)
      : u(std::llround((m.u0 - y * m.sn) * kScale)),
        v(std::llround((m.v0 + y * m.cs) * kScale)),
        du(std::llround(m.cs * kScale)),
        dv(std::llround(m.sn * kScale)) {}
  int ix() const { return static_cast<int>(u >> 32); }
  int iy() const { return static_cast<int>(v >> 32); }
  // The fraction in `bits` bits.
  int fx(int bits) const { return static_cast<int>((u & 0xFFFFFFFF) >> (32 - bits)); }
  int fy(int bits) const { return static_cast<int>((v & 0xFFFFFFFF) >> (32 - bits)); }
  void next() { u += du, v += dv; }
};

// Nearest-pixel rotation of any pixel format; uncovered pixels show the background.
TIEBitmap nearestRotation(const TIEBitmap& src, double angle, TRGB bg) {
  const int W = src.Width(), H = src.Height();
  const InverseMap map = inverseMap(W, H, angle);
  TIEBitmap::checkSize(map.width, map.height, src.PixelFormat());
  TIEBitmap out(map.width, map.height, src.PixelFormat());
  out.Palette() = src.Palette();
  fillBackground(out, bg);
  const bool bits = src.PixelFormat() == ie1g;
  const std::size_t p = static_cast<std::size_t>(src.BitsPerPixel() / 8);
  constexpr std::int64_t kHalf = std::int64_t(1) << 31;
  for (int y = 0; y < map.height; ++y) {
    IEProgress(y, map.height);
    RowWalk at(map, y);
    std::uint8_t* row = out.Scanline(y);
    for (int x = 0; x < map.width; ++x, at.next()) {
      const int sx = static_cast<int>((at.u + kHalf) >> 32), sy = static_cast<int>((at.v + kHalf) >> 32);
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      if (bits)
        out.setBit(x, y, src.getBit(sx, sy));
      else
        std::memcpy(row + x * p, src.Scanline(sy) + sx * p, p);
    }
  }
  return out;
}

// Bilinear rotation of C-byte pixels: the source is taken as surrounded by the background, so
// the edges blend into it over one pixel.
template <int C>
TIEBitmap bilinearRotation(const TIEBitmap& src, double angle, const std::uint8_t* bg) {
  const int W = src.Width(), H = src.Height();
  const InverseMap map = inverseMap(W, H, angle);
  TIEBitmap::checkSize(map.width, map.height, src.PixelFormat());
  TIEBitmap out(map.width, map.height, src.PixelFormat());
  // Weights in 1/2048: sums of four products of at most 255 * 2048 * 2048 stay within 31 bits.
  constexpr int kBits = 11, kUnit = 1 << kBits;
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(src.rowBytes());
  for (int y = 0; y < map.height; ++y) {
    IEProgress(y, map.height);
    std::uint8_t* o = out.Scanline(y);
    RowWalk at(map, y);
    for (int x = 0; x < map.width; ++x, o += C, at.next()) {
      const int ix = at.ix(), iy = at.iy();
      if (ix < -1 || iy < -1 || ix >= W || iy >= H) {
        std::memcpy(o, bg, C);
        continue;
      }
      const int wx = at.fx(kBits), wy = at.fy(kBits);
      const std::uint8_t *p00, *p10, *p01, *p11;
      if (ix >= 0 && iy >= 0 && ix < W - 1 && iy < H - 1) {
        p00 = src.Scanline(iy) + ix * C;
        p10 = p00 + C;
        p01 = p00 + stride;
        p11 = p01 + C;
      } else {
        auto pick = [&](int sx, int sy) {
          return sx < 0 || sy < 0 || sx >= W || sy >= H ? bg : src.Scanline(sy) + sx * C;
        };
        p00 = pick(ix, iy), p10 = pick(ix + 1, iy), p01 = pick(ix, iy + 1), p11 = pick(ix + 1, iy + 1);
      }
      for (int c = 0; c < C; ++c) {
        const int top = p00[c] * (kUnit - wx) + p10[c] * wx;
        const int bottom = p01[c] * (kUnit - wx) + p11[c] * wx;
        o[c] = static_cast<std::uint8_t>((top * (kUnit - wy) + bottom * wy + (1 << (2 * kBits - 1))) >> (2 * kBits));
      }
    }
  }
  return out;
}

// The cubic convolution kernel with a = -0.5 (Catmull-Rom), tabulated for fractions in 1/256:
// the weights of the four taps around a position, in 1/2048, summing to 2048 exactly.
constexpr int kCubicSteps = 256, kCubicBits = 11;
using CubicTable = std::array<std::array<int, 4>, kCubicSteps>;

const CubicTable& cubicTable() {
  static const CubicTable table = [] {
    auto near = [](double t) { return (1.5 * t - 2.5) * t * t + 1; };        // |t| < 1
    auto far = [](double t) { return ((-0.5 * t + 2.5) * t - 4) * t + 2; };  // 1 <= |t| < 2
    CubicTable t{};
    for (int i = 0; i < kCubicSteps; ++i) {
      const double f = static_cast<double>(i) / kCubicSteps;
      const double w[4] = {far(1 + f), near(f), near(1 - f), far(2 - f)};
      int sum = 0;
      for (int k = 0; k < 4; ++k) sum += t[i][k] = IERound(w[k] * (1 << kCubicBits));
      t[i][1] += (1 << kCubicBits) - sum;  // keep flat areas flat
    }
    return t;
  }();
  return table;
}

template <int C>
TIEBitmap bicubicRotation(const TIEBitmap& src, double angle, const std::uint8_t* bg) {
  const int W = src.Width(), H = src.Height();
  const InverseMap map = inverseMap(W, H, angle);
  TIEBitmap::checkSize(map.width, map.height, src.PixelFormat());
  TIEBitmap out(map.width, map.height, src.PixelFormat());
  const CubicTable& table = cubicTable();
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(src.rowBytes());
  // The sums stay below 255 * 2048^2 * 1.25^2 (the kernel's negative lobes), within 31 bits.
  constexpr int kShift = 2 * kCubicBits;
  for (int y = 0; y < map.height; ++y) {
    IEProgress(y, map.height);
    std::uint8_t* o = out.Scanline(y);
    RowWalk at(map, y);
    for (int x = 0; x < map.width; ++x, o += C, at.next()) {
      const int ix = at.ix(), iy = at.iy();
      if (ix < -2 || iy < -2 || ix >= W + 1 || iy >= H + 1) {
        std::memcpy(o, bg, C);
        continue;
      }
      const std::array<int, 4>& wx = table[at.fx(8)];
      const std::array<int, 4>& wy = table[at.fy(8)];
      int acc[C] = {};
      if (ix >= 1 && iy >= 1 && ix < W - 2 && iy < H - 2) {
        const std::uint8_t* p = src.Scanline(iy - 1) + (ix - 1) * C;
        for (int j = 0; j < 4; ++j, p += stride) {
          for (int c = 0; c < C; ++c) {
            const int row = wx[0] * p[c] + wx[1] * p[C + c] + wx[2] * p[2 * C + c] + wx[3] * p[3 * C + c];
            acc[c] += wy[j] * row;
          }
        }
      } else {
        for (int j = 0; j < 4; ++j) {
          const int sy = iy - 1 + j;
          int row[C] = {};
          for (int i = 0; i < 4; ++i) {
            const int sx = ix - 1 + i;
            const std::uint8_t* p = sx >= 0 && sy >= 0 && sx < W && sy < H ? src.Scanline(sy) + sx * C : bg;
            for (int c = 0; c < C; ++c) row[c] += wx[i] * p[c];
          }
          for (int c = 0; c < C; ++c) acc[c] += wy[j] * row[c];
        }
      }
      for (int c = 0; c < C; ++c) o[c] = IELimit((acc[c] + (1 << (kShift - 1))) >> kShift);
    }
  }
  return out;
}

// ---- The 1-bit rule ------------------------------------------------------------------------

// Cosine and sine cut to four decimals, the result size cut to whole pixels, and source
// positions made of truncated parts: result pixel (x, y) shows source (ax[x] + ay[y],
// bx[x] + by[y]) when that lies inside.
struct OneBitMap {
  int F = 1, G = 1;
  std::vector<int> ax, bx, ay, by;
};

struct OneBitAngle {
  double cs, sn;
  int F, G;
  OneBitAngle(int W, int H, double angle) {
    const double radians = -angle / 57.295779513082320877;
    cs = IETrunc(std::cos(radians) * 10000) / 10000.0;
    sn = IETrunc(std::sin(radians) * 10000) / 10000.0;
    // The cut values lose a pixel at most angles; a one-pixel image keeps its pixel.
    F = std::max(1, IETrunc(std::fabs(H * sn) + std::fabs(W * cs)));
    G = std::max(1, IETrunc(std::fabs(H * cs) + std::fabs(W * sn)));
  }
};

OneBitMap oneBitMap(int W, int H, double angle) {
  OneBitMap m;
  const OneBitAngle a(W, H, angle);
  const double cs = a.cs, sn = a.sn;
  m.F = a.F;
  m.G = a.G;
  m.ax.resize(static_cast<std::size_t>(m.F));
  m.bx.resize(static_cast<std::size_t>(m.F));
  for (int x = 0; x < m.F; ++x) {
    const double dx = x - (m.F / 2.0 - 0.5);
    m.ax[x] = IETrunc(dx * cs);
    m.bx[x] = IETrunc(-dx * sn);
  }
  m.ay.resize(static_cast<std::size_t>(m.G));
  m.by.resize(static_cast<std::size_t>(m.G));
  for (int y = 0; y < m.G; ++y) {
    const double dy = y - (m.G / 2.0 - 0.5);
    m.ay[y] = IETrunc(dy * sn + W / 2.0 - 0.5);
    m.by[y] = IETrunc(dy * cs + H / 2.0 - 0.5);
  }
  return m;
}

// Exact quarter and half turns only for these angles as given; anything else takes the rule.
int oneBitExactOrientation(double angle) {
  if (angle == 90) return 8;
  if (angle == -90 || angle == 270) return 6;
  if (angle == 180 || angle == -180) return 3;
  return 0;
}

// The 1-bit rotation of an ie1g image, or of an ie8g channel along with one (uncovered: the
// gray of the background; the alpha channel passes black).
void oneBitRotation(TIEBitmap& b, double angle, TRGB bg) {
  if (const int o = oneBitExactOrientation(angle)) {
    IEApplyOrientation(b, o);
    return;
  }
  const int W = b.Width(), H = b.Height();
  const OneBitMap m = oneBitMap(W, H, angle);
  TIEBitmap::checkSize(m.F, m.G, b.PixelFormat());
  TIEBitmap out(m.F, m.G, b.PixelFormat());
  if (b.PixelFormat() == ie1g) {
    const bool white = whiteBackground(bg);
    for (int y = 0; y < m.G; ++y)
      for (int x = 0; x < m.F; ++x) {
        const int sx = m.ax[x] + m.ay[y], sy = m.bx[x] + m.by[y];
        if (sx >= 0 && sy >= 0 && sx < W && sy < H)
          out.setBit(x, y, b.getBit(sx, sy));
        else if (white)
          out.setBit(x, y, true);
      }
  } else {
    const std::uint8_t fill = IEGray(bg.r, bg.g, bg.b);
    for (int y = 0; y < m.G; ++y) {
      std::uint8_t* row = out.Scanline(y);
      for (int x = 0; x < m.F; ++x) {
        const int sx = m.ax[x] + m.ay[y], sy = m.bx[x] + m.by[y];
        row[x] = sx >= 0 && sy >= 0 && sx < W && sy < H ? b.Scanline(sy)[sx] : fill;
      }
    }
  }
  b = std::move(out);
}

// ---- Dispatch ------------------------------------------------------------------------------

enum class Method { Shear, OneBit, Interpolating, Nearest };

Method methodFor(TIEPixelFormat format, double angle, bool antialias, TIEAntialiasMode mode) {
  if (antialias && (format == ie24RGB || format == ie1g)) {
    if (mode != ierFast && std::fmod(angle, 90.0) != 0 && format == ie24RGB) return Method::Interpolating;
    return format == ie24RGB ? Method::Shear : Method::OneBit;
  }
  return Method::Nearest;
}

// The size `method` gives a W x H image, so that it can be checked before anything changes.
std::pair<int, int> rotatedSize(Method method, int W, int H, double angle) {
  auto turned = [&](int orientation) {
    return orientation == 6 || orientation == 8 ? std::pair{H, W} : std::pair{W, H};
  };
  switch (method) {
    case Method::Shear: {
      const TIEShearPlan p = IEShearRotatePlan(W, H, angle);
      return p.residual == 0 ? std::pair{p.W, p.H} : std::pair{p.F, p.V};
    }
    case Method::OneBit: {
      if (const int o = oneBitExactOrientation(angle)) return turned(o);
      const OneBitAngle a(W, H, angle);
      return {a.F, a.G};
    }
    case Method::Interpolating: break;
    case Method::Nearest:
      if (const int o = quarterTurnOrientation(angle)) return turned(o);
      break;
  }
  const InverseMap m = inverseMap(W, H, angle);
  return {m.width, m.height};
}

// Turns `b` (the image, or its alpha channel as ie8g with a black background) by `method`.
void rotateWith(Method method, TIEBitmap& b, double angle, bool antialias, TIEAntialiasMode mode, TRGB bg) {
  switch (method) {
    case Method::Shear: IEShearRotate(b, angle, antialias, bg); return;
    case Method::OneBit: oneBitRotation(b, angle, bg); return;
    case Method::Interpolating: {
      const bool color = b.PixelFormat() == ie24RGB;
      const std::uint8_t px[3] = {color ? bg.b : IEGray(bg.r, bg.g, bg.b), bg.g, bg.r};
      if (mode == ierBicubic)
        b = color ? bicubicRotation<3>(b, angle, px) : bicubicRotation<1>(b, angle, px);
      else
        b = color ? bilinearRotation<3>(b, angle, px) : bilinearRotation<1>(b, angle, px);
      return;
    }
    case Method::Nearest:
      if (const int o = quarterTurnOrientation(angle))
        IEApplyOrientation(b, o);
      else
        b = nearestRotation(b, angle, bg);
      return;
  }
}

// ---- Mirrors -------------------------------------------------------------------------------

// Each 1-bit row: bytes in reverse order, the bits of each byte reversed, then the row moved
// left so that the spare bits of the last byte stay at its end.
void mirror1BitRows(TIEBitmap& b) {
  static const std::array<std::uint8_t, 256> reversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int k = 0; k < 8; ++k)
        if (i & (1 << k)) r |= 0x80 >> k;
      t[i] = static_cast<std::uint8_t>(r);
    }
    return t;
  }();
  const int n = (b.Width() + 7) / 8;
  const int spare = n * 8 - b.Width();
  std::vector<std::uint8_t> tmp(static_cast<std::size_t>(n) + 1, 0);
  for (int y = 0; y < b.Height(); ++y) {
    std::uint8_t* row = b.Scanline(y);
    for (int i = 0; i < n; ++i) tmp[i] = reversed[row[n - 1 - i]];
    for (int i = 0; i < n; ++i)
      row[i] = static_cast<std::uint8_t>((tmp[i] << spare) | (spare ? tmp[i + 1] >> (8 - spare) : 0));
  }
}

}  // namespace

std::string IERotateCaption(double angle) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", angle);
  return std::string("Rotate ") + text;
}

void IERotate(TIEBitmap& bitmap, double angle, bool antialias, TIEAntialiasMode mode, TRGB background) {
  if (bitmap.empty()) return;
  const Method method = methodFor(bitmap.PixelFormat(), angle, antialias, mode);
  // Nothing changes when the result would be too large.
  const auto [width, height] = rotatedSize(method, bitmap.Width(), bitmap.Height(), angle);
  TIEBitmap::checkSize(width, height, bitmap.PixelFormat());
  if (bitmap.HasAlphaChannel()) TIEBitmap::checkSize(width, height, ie8g);
  TIEBitmap alpha;
  const bool hasAlpha = bitmap.HasAlphaChannel();
  if (hasAlpha) {
    alpha = std::move(bitmap.AlphaChannel());
    bitmap.RemoveAlphaChannel();
  }
  rotateWith(method, bitmap, angle, antialias, mode, background);
  if (hasAlpha) {
    rotateWith(method, alpha, angle, antialias, mode, TRGB{0, 0, 0});
    bitmap.AlphaChannel() = std::move(alpha);
  }
}

void IEFlip(TIEBitmap& bitmap, TFlipDir direction) {
  if (bitmap.empty()) return;
  if (direction == fdVertical) {
    IEApplyOrientation(bitmap, 4);
  } else if (bitmap.PixelFormat() == ie1g) {
    mirror1BitRows(bitmap);
    if (bitmap.HasAlphaChannel()) IEApplyOrientation(bitmap.AlphaChannel(), 2);
  } else {
    IEApplyOrientation(bitmap, 2);
  }
}

void Rotate(TImageProc& proc, double angle, bool antialias, TIEAntialiasMode mode, TIEColor background) {
  // Exactly 0 is no operation at all; an angle that is no number has no meaning either.
  if (angle == 0 || !std::isfinite(angle)) return;
  proc.WholeImageOperation({}, IERotateCaption(angle), [&](TIEBitmap& image) {
    const TRGB bg = background.fromView ? proc.AttachedView->Background() : background.rgb;
    IERotate(image, angle, antialias, mode, bg);
  });
}

void Flip(TImageProc& proc, TFlipDir direction) {
  proc.WholeImageOperation({}, "Flip", [&](TIEBitmap& image) { IEFlip(image, direction); });
}

void CropSel(TImageProc& proc, bool alphaOnly) {
  proc.WholeImageOperation({}, "CropSel", [&](TIEBitmap& image) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const TIEMask* mask = nullptr;
    proc.GetReSel(x1, y1, x2, y2, mask);
    if (!mask) return;
    if (alphaOnly) {
      TIEBitmap& alpha = image.AlphaChannel();
      for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* m = mask->Row(y);
        std::uint8_t* a = alpha.Scanline(y);
        for (int x = 0; x < image.Width(); ++x) a[x] = m[x] ? 255 : 0;
      }
      return;
    }
    const int w = x2 - x1, h = y2 - y1;
    TIEBitmap out(w, h, image.PixelFormat());
    out.Palette() = image.Palette();
    fillBackground(out, proc.AttachedView->Background());
    const TIEBitmap* srcAlpha = image.AlphaChannelOrNull();
    TIEBitmap* outAlpha = srcAlpha ? &out.AlphaChannel() : nullptr;  // starts opaque
    const int bpp = image.BitsPerPixel();
    const std::size_t p = static_cast<std::size_t>(bpp / 8);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* m = mask->Row(y1 + y) + x1;
      int x = 0;
      while (x < w) {
        while (x < w && !m[x]) ++x;
        const int start = x;
        while (x < w && m[x]) ++x;
        if (x == start) break;
        if (bpp == 1) {
          for (int i = start; i < x; ++i) out.setBit(i, y, image.getBit(x1 + i, y1 + y));
        } else {
          std::memcpy(out.Scanline(y) + start * p, image.Scanline(y1 + y) + (x1 + start) * p, (x - start) * p);
        }
        if (outAlpha)
          std::memcpy(outAlpha->Scanline(y) + start, srcAlpha->Scanline(y1 + y) + x1 + start,
                      static_cast<std::size_t>(x - start));
      }
    }
    if (outAlpha) {
      bool opaque = true;
      for (int y = 0; y < h && opaque; ++y) {
        const std::uint8_t* a = outAlpha->Scanline(y);
        for (int x = 0; x < w; ++x)
          if (a[x] != 255) {
            opaque = false;
            break;
          }
      }
      if (opaque) out.RemoveAlphaChannel();
    }
    image = std::move(out);
  });
}

}  // namespace pictaro
