#include "imaging/PixelConvert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace pictaro {

TIEPixelFormat IEPreferredFormat(TIEPixelFormat current, TIEPixelFormatSet accepted) {
  if (accepted.contains(current)) return current;
  // Each row lists the formats that lose the least of `current`, cheapest first.
  static constexpr TIEPixelFormat kRows[kPixelFormatCount][7] = {
      /* ienull   */ {},
      /* ie1g     */ {ie8g, ie16g, ie32f, ie24RGB},
      /* ie8p     */ {ie24RGB, ieCMYK, ie48RGB, ieCIELab},
      /* ie8g     */ {ie16g, ie32f, ie24RGB, ieCMYK, ie48RGB},
      /* ie16g    */ {ie32f, ie8g, ie48RGB, ie24RGB, ieCMYK},
      /* ie24RGB  */ {ieCMYK, ieCIELab, ie48RGB, ie8p, ie16g, ie8g},
      /* ie32f    */ {ie16g, ie8g, ie24RGB, ie48RGB, ieCIELab},
      /* ieCMYK   */ {ie24RGB, ie48RGB, ieCIELab, ie8g},
      /* ie48RGB  */ {ie24RGB, ieCMYK, ieCIELab, ie16g},
      /* ieCIELab */ {ie24RGB, ieCMYK, ie48RGB, ie8g},
      /* ie32RGB  */ {ie24RGB, ieCMYK, ie48RGB, ie8g},
  };
  if (current > ienull && current < kPixelFormatCount)
    for (TIEPixelFormat f : kRows[current])
      if (f != ienull && accepted.contains(f)) return f;
  return accepted.highest();
}

namespace {

// Conversion rules, in one place:
//  - 8 <-> 16 bit: x * 257 up, (x * 255 + 32767) / 65535 down (rounds, so 8 -> 16 -> 8 is exact).
//  - ie32f holds g / 255 (or g16 / 65535); back by clamping to 0..1 and rounding.
//  - Colour to gray uses the weights of IEGray, truncating, at 8 or 16 bits.
//  - Anything to ie1g: white when the 8-bit gray value is at least 128. Dithered black and white
//    is a separate operation.
//  - CMYK: K = 255 - max(R, G, B), C = (255 - R - K) * 255 / (255 - K) rounded (likewise M, Y);
//    back R = (255 - C) * (255 - K) / 255 rounded. No colour management.
//  - CIE Lab: sRGB primaries and companding, D65 white; L byte = L * 255 / 100, a and b signed
//    bytes clamped to -128..127.
//  - ie32RGB <-> ie24RGB drops / adds the fourth byte (255).
//  - To ie8p: the exact colours in order of first appearance when there are at most 256 of
//    them, else the nearest colour of a fixed 6 x 7 x 6 cube.
// Conversions whose source and target are both 8-bit go through an ie24RGB row; those touching
// ie16g, ie32f or ie48RGB go through an ie48RGB row (gray to gray through a 16-bit gray row), so
// 16-bit data keeps its precision.

inline std::uint16_t load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
inline float loadF(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void storeF(std::uint8_t* p, float v) { std::memcpy(p, &v, 4); }

inline std::uint8_t narrow(std::uint32_t v) { return static_cast<std::uint8_t>((v * 255 + 32767) / 65535); }
inline std::uint16_t widen(std::uint32_t v) { return static_cast<std::uint16_t>(v * 257); }
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN -> 0
inline std::uint8_t unitTo8(float v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f); }
inline std::uint16_t unitTo16(float v) { return static_cast<std::uint16_t>(clamp01(v) * 65535.0f + 0.5f); }
inline std::uint16_t gray16(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint16_t>((21 * r + 71 * g + 8 * b) / 100);
}

bool isGray(TIEPixelFormat f) { return f == ie1g || f == ie8g || f == ie16g || f == ie32f; }
bool isDeep(TIEPixelFormat f) { return f == ie16g || f == ie32f || f == ie48RGB; }

// ---- CIE Lab -------------------------------------------------------------------------------

float srgbToLinearExact(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float linearToSrgbExact(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }

constexpr float kXn = 0.95047f, kYn = 1.0f, kZn = 1.08883f;
constexpr float kDelta = 6.0f / 29.0f;

float labFExact(float t) {
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3.0f * kDelta * kDelta) + 4.0f / 29.0f;
}
inline float labFInv(float t) { return t > kDelta ? t * t * t : 3.0f * kDelta * kDelta * (t - 4.0f / 29.0f); }

// A smooth function on 0..1 sampled in 4096 steps and read back by linear interpolation: the
// error stays far below a 16-bit step, at a fraction of the cost of pow and cbrt per sample.
class Curve {
 public:
  static constexpr int kSteps = 4096;
  explicit Curve(float (*f)(float)) {
    for (int i = 0; i <= kSteps + 1; ++i) m_v[i] = f(std::min(1.0f, static_cast<float>(i) / kSteps));
  }
  float operator()(float t) const {
    t = clamp01(t) * kSteps;
    const int i = static_cast<int>(t);
    return m_v[i] + (t - static_cast<float>(i)) * (m_v[i + 1] - m_v[i]);
  }

 private:
  std::array<float, kSteps + 2> m_v{};
};

struct Curves {
  Curve toLinear{srgbToLinearExact};
  Curve toSrgb{linearToSrgbExact};
  // In gamut X / Xn, Y / Yn and Z / Zn lie within 0..1, so clamping loses nothing.
  Curve labF{labFExact};
  std::array<float, 256> toLinear8{};
  Curves() {
    for (int i = 0; i < 256; ++i) toLinear8[i] = srgbToLinearExact(static_cast<float>(i) / 255.0f);
  }
};

const Curves& curves() {
  static const Curves c;
  return c;
}

// Rounded half away from zero and clamped to -128..127, as the two's complement byte.
inline std::uint8_t signedByte(float v) {
  v = std::clamp(v, -128.0f, 127.0f);
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(static_cast<int>(v + (v >= 0.0f ? 0.5f : -0.5f))));
}

// Linear sRGB to the three Lab bytes.
void linearToLab(float r, float g, float b, std::uint8_t* out) {
  const Curve& labF = curves().labF;
  const float x = 0.4124564f * r + 0.3575761f * g + 0.1804375f * b;
  const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
  const float z = 0.0193339f * r + 0.1191920f * g + 0.9503041f * b;
  const float fx = labF(x * (1.0f / kXn)), fy = labF(y * (1.0f / kYn)), fz = labF(z * (1.0f / kZn));
  const float l = 116.0f * fy - 16.0f;
  const float a = 500.0f * (fx - fy);
  const float bb = 200.0f * (fy - fz);
  out[0] = unitTo8(l / 100.0f);
  out[1] = signedByte(a);
  out[2] = signedByte(bb);
}

// The three Lab bytes to companded sRGB, each 0..1.
void labToSrgb(const std::uint8_t* in, float& r, float& g, float& b) {
  const Curve& linearToSrgb = curves().toSrgb;
  const float l = in[0] * (100.0f / 255.0f);
  const float a = static_cast<std::int8_t>(in[1]);
  const float bb = static_cast<std::int8_t>(in[2]);
  const float fy = (l + 16.0f) / 116.0f;
  const float x = kXn * labFInv(fy + a / 500.0f);
  const float y = kYn * labFInv(fy);
  const float z = kZn * labFInv(fy - bb / 200.0f);
  r = linearToSrgb(3.2404542f * x - 1.5371385f * y - 0.4985314f * z);
  g = linearToSrgb(-0.9692660f * x + 1.8760108f * y + 0.0415560f * z);
  b = linearToSrgb(0.0556434f * x - 0.2040259f * y + 1.0572252f * z);
}

// ---- Rows of 8-bit formats <-> ie24RGB rows ------------------------------------------------

using Palette = std::array<TRGB, 256>;

void decode8(TIEPixelFormat f, const std::uint8_t* s, std::uint8_t* d, int w, const Palette& pal) {
  switch (f) {
    case ie1g:
      for (int x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      break;
    case ie8p:
      for (int x = 0; x < w; ++x, d += 3) {
        const TRGB& c = pal[s[x]];
        d[0] = c.b, d[1] = c.g, d[2] = c.r;
      }
      break;
    case ie8g: {
      // Four pixels as three 32-bit stores (byte order of a little-endian machine): the byte-wise
      // loop does not vectorise and is several times slower on the most common conversion.
      int x = 0;
      if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= w; x += 4, d += 12) {
          std::uint32_t g;
          std::memcpy(&g, s + x, 4);
          const std::uint32_t p0 = g & 255, p1 = (g >> 8) & 255, p2 = (g >> 16) & 255, p3 = g >> 24;
          const std::uint32_t w0 = p0 * 0x010101u | p1 << 24, w1 = p1 * 0x0101u | p2 * 0x01010000u,
                              w2 = p2 | p3 * 0x01010100u;
          std::memcpy(d, &w0, 4), std::memcpy(d + 4, &w1, 4), std::memcpy(d + 8, &w2, 4);
        }
      }
      for (; x < w; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
      break;
    }
    case ie24RGB: std::memcpy(d, s, static_cast<std::size_t>(w) * 3); break;
    case ieCMYK:
      for (int x = 0; x < w; ++x, s += 4, d += 3) {
        const int k = 255 - s[3];
        d[2] = static_cast<std::uint8_t>(((255 - s[0]) * k + 127) / 255);
        d[1] = static_cast<std::uint8_t>(((255 - s[1]) * k + 127) / 255);
        d[0] = static_cast<std::uint8_t>(((255 - s[2]) * k + 127) / 255);
      }
      break;
    case ieCIELab:
      for (int x = 0; x < w; ++x, s += 3, d += 3) {
        float r, g, b;
        labToSrgb(s, r, g, b);
        d[0] = unitTo8(b), d[1] = unitTo8(g), d[2] = unitTo8(r);
      }
      break;
    case ie32RGB:
      for (int x = 0; x < w; ++x, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
      break;
    default: break;
  }
}

// `d` is a zeroed row (ie1g only sets bits).
void encode8(TIEPixelFormat f, const std::uint8_t* s, std::uint8_t* d, int w) {
  switch (f) {
    case ie1g:
      for (int x = 0; x < w; ++x, s += 3)
        if (IEGray(s[2], s[1], s[0]) >= 128) d[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      break;
    case ie8g:
      for (int x = 0; x < w; ++x, s += 3) d[x] = IEGray(s[2], s[1], s[0]);
      break;
    case ie24RGB: std::memcpy(d, s, static_cast<std::size_t>(w) * 3); break;
    case ieCMYK: {
      // Dividing by max(R, G, B) per pixel is slow; ceil(2^24 / m) gives the exact quotient
      // for every numerator that occurs here (checked for all m and all channel values).
      static const std::array<std::uint32_t, 256> recip = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t m = 1; m < 256; ++m) t[m] = ((1u << 24) + m - 1) / m;
        return t;
      }();
      for (int x = 0; x < w; ++x, s += 3, d += 4) {
        const int mx = std::max({s[0], s[1], s[2]});
        d[3] = static_cast<std::uint8_t>(255 - mx);
        if (mx == 0) {
          d[0] = d[1] = d[2] = 0;
          continue;
        }
        // 255 - R - K = mx - R and 255 - K = mx; the quotient is rounded.
        const std::uint64_t r = recip[mx], half = mx / 2;
        d[0] = static_cast<std::uint8_t>(((mx - s[2]) * 255 + half) * r >> 24);
        d[1] = static_cast<std::uint8_t>(((mx - s[1]) * 255 + half) * r >> 24);
        d[2] = static_cast<std::uint8_t>(((mx - s[0]) * 255 + half) * r >> 24);
      }
      break;
    }
    case ieCIELab: {
      const auto& lin = curves().toLinear8;
      for (int x = 0; x < w; ++x, s += 3, d += 3) linearToLab(lin[s[2]], lin[s[1]], lin[s[0]], d);
      break;
    }
    case ie32RGB:
      for (int x = 0; x < w; ++x, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      break;
    default: break;
  }
}

// ---- Rows of any format <-> ie48RGB rows ---------------------------------------------------

// `tmp8` holds at least w * 3 bytes.
void decode16(TIEPixelFormat f, const std::uint8_t* s, std::uint8_t* d, int w, const Palette& pal, std::uint8_t* tmp8) {
  switch (f) {
    case ie16g:
      for (int x = 0; x < w; ++x, d += 6) {
        const std::uint16_t v = load16(s + 2 * x);
        store16(d, v), store16(d + 2, v), store16(d + 4, v);
      }
      return;
    case ie32f:
      for (int x = 0; x < w; ++x, d += 6) {
        const std::uint16_t v = unitTo16(loadF(s + 4 * x));
        store16(d, v), store16(d + 2, v), store16(d + 4, v);
      }
      return;
    case ie48RGB: std::memcpy(d, s, static_cast<std::size_t>(w) * 6); return;
    case ieCMYK:
      for (int x = 0; x < w; ++x, s += 4, d += 6) {
        const std::uint32_t k = 255 - s[3];
        for (int c = 0; c < 3; ++c)
          store16(d + 2 * c, static_cast<std::uint16_t>(((255 - s[c]) * k * 65535 + 32512) / 65025));
      }
      return;
    case ieCIELab:
      for (int x = 0; x < w; ++x, s += 3, d += 6) {
        float r, g, b;
        labToSrgb(s, r, g, b);
        store16(d, unitTo16(r)), store16(d + 2, unitTo16(g)), store16(d + 4, unitTo16(b));
      }
      return;
    default:
      decode8(f, s, tmp8, w, pal);
      for (int x = 0; x < w; ++x, tmp8 += 3, d += 6)
        store16(d, widen(tmp8[2])), store16(d + 2, widen(tmp8[1])), store16(d + 4, widen(tmp8[0]));
      return;
  }
}

// `d` is a zeroed row; `tmp8` holds at least w * 3 bytes.
void encode16(TIEPixelFormat f, const std::uint8_t* s, std::uint8_t* d, int w, std::uint8_t* tmp8) {
  switch (f) {
    case ie16g:
      for (int x = 0; x < w; ++x, s += 6) store16(d + 2 * x, gray16(load16(s), load16(s + 2), load16(s + 4)));
      return;
    case ie32f:
      for (int x = 0; x < w; ++x, s += 6) {
        const std::uint32_t sum = 21u * load16(s) + 71u * load16(s + 2) + 8u * load16(s + 4);
        storeF(d + 4 * x, static_cast<float>(sum) / (100.0f * 65535.0f));
      }
      return;
    case ie48RGB: std::memcpy(d, s, static_cast<std::size_t>(w) * 6); return;
    case ieCMYK:
      for (int x = 0; x < w; ++x, s += 6, d += 4) {
        const float r = load16(s) / 65535.0f, g = load16(s + 2) / 65535.0f, b = load16(s + 4) / 65535.0f;
        const float mx = std::max({r, g, b});
        d[3] = unitTo8(1.0f - mx);
        if (mx <= 0.0f) continue;
        d[0] = unitTo8((mx - r) / mx), d[1] = unitTo8((mx - g) / mx), d[2] = unitTo8((mx - b) / mx);
      }
      return;
    case ieCIELab: {
      const Curve& toLinear = curves().toLinear;
      for (int x = 0; x < w; ++x, s += 6, d += 3)
        linearToLab(toLinear(load16(s) / 65535.0f), toLinear(load16(s + 2) / 65535.0f),
                    toLinear(load16(s + 4) / 65535.0f), d);
      return;
    }
    default: {
      std::uint8_t* t = tmp8;
      for (int x = 0; x < w; ++x, s += 6, t += 3)
        t[0] = narrow(load16(s + 4)), t[1] = narrow(load16(s + 2)), t[2] = narrow(load16(s));
      encode8(f, tmp8, d, w);
      return;
    }
  }
}

// ---- Gray to gray through a 16-bit gray row ------------------------------------------------

void decodeGray(TIEPixelFormat f, const std::uint8_t* s, std::uint16_t* d, int w) {
  switch (f) {
    case ie1g:
      for (int x = 0; x < w; ++x) d[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 65535 : 0;
      break;
    case ie8g:
      for (int x = 0; x < w; ++x) d[x] = widen(s[x]);
      break;
    case ie16g: std::memcpy(d, s, static_cast<std::size_t>(w) * 2); break;
    case ie32f:
      for (int x = 0; x < w; ++x) d[x] = unitTo16(loadF(s + 4 * x));
      break;
    default: break;
  }
}

void encodeGray(TIEPixelFormat f, const std::uint16_t* s, std::uint8_t* d, int w) {
  switch (f) {
    case ie1g:
      for (int x = 0; x < w; ++x)
        if (narrow(s[x]) >= 128) d[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      break;
    case ie8g:
      for (int x = 0; x < w; ++x) d[x] = narrow(s[x]);
      break;
    case ie16g: std::memcpy(d, s, static_cast<std::size_t>(w) * 2); break;
    case ie32f:
      for (int x = 0; x < w; ++x) storeF(d + 4 * x, s[x] / 65535.0f);
      break;
    default: break;
  }
}

// ---- ie24RGB to palette --------------------------------------------------------------------

TIEBitmap toPalette(const TIEBitmap& src) {
  const int w = src.Width(), h = src.Height();
  TIEBitmap dst(w, h, ie8p);
  Palette& pal = dst.Palette();

  // Open addressing over 24-bit keys; 1024 slots stay sparse for at most 257 colours.
  constexpr std::uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> keys(kSlots, kEmpty);
  std::vector<std::uint8_t> index(kSlots, 0);
  auto slotOf = [&](std::uint32_t key) {
    std::uint32_t i = (key * 2654435761u) >> 22;
    while (keys[i] != kEmpty && keys[i] != key) i = (i + 1) & (kSlots - 1);
    return i;
  };
  int colours = 0;
  for (int y = 0; y < h && colours <= 256; ++y) {
    const std::uint8_t* s = src.Scanline(y);
    std::uint8_t* d = dst.Scanline(y);
    for (int x = 0; x < w; ++x, s += 3) {
      const std::uint32_t key = s[0] | (s[1] << 8) | (s[2] << 16);
      const std::uint32_t i = slotOf(key);
      if (keys[i] == kEmpty) {
        if (++colours > 256) break;
        keys[i] = key;
        index[i] = static_cast<std::uint8_t>(colours - 1);
        pal[colours - 1] = TRGB{s[0], s[1], s[2]};
      }
      d[x] = index[i];
    }
  }
  if (colours <= 256) return dst;

  // Too many colours: a fixed cube, 6 levels of red and blue, 7 of green (the eye's most
  // sensitive channel). Nearest per channel is nearest overall on a regular grid.
  pal.fill(TRGB{});
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 7; ++g)
      for (int b = 0; b < 6; ++b)
        pal[(r * 7 + g) * 6 + b] = TRGB{static_cast<std::uint8_t>(b * 51), static_cast<std::uint8_t>((g * 255 + 3) / 6),
                                        static_cast<std::uint8_t>(r * 51)};
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = src.Scanline(y);
    std::uint8_t* d = dst.Scanline(y);
    for (int x = 0; x < w; ++x, s += 3) {
      const int b = (s[0] * 5 + 127) / 255, g = (s[1] * 6 + 127) / 255, r = (s[2] * 5 + 127) / 255;
      d[x] = static_cast<std::uint8_t>((r * 7 + g) * 6 + b);
    }
  }
  return dst;
}

// Replaces `bitmap` by `converted`, carrying the alpha channel over.
void replaceKeepingAlpha(TIEBitmap& bitmap, TIEBitmap&& converted) {
  if (bitmap.HasAlphaChannel()) converted.AlphaChannel() = std::move(bitmap.AlphaChannel());
  bitmap = std::move(converted);
}

}  // namespace

void IEConvertPixelFormat(TIEBitmap& bitmap, TIEPixelFormat target) {
  const TIEPixelFormat source = bitmap.PixelFormat();
  if (bitmap.empty() || target == source || target == ienull || target >= kPixelFormatCount) return;

  if (target == ie8p) {
    IEConvertPixelFormat(bitmap, ie24RGB);
    replaceKeepingAlpha(bitmap, toPalette(bitmap));
    return;
  }

  const int w = bitmap.Width(), h = bitmap.Height();
  TIEBitmap out(w, h, target);
  const Palette& pal = bitmap.Palette();
  if (isGray(source) && isGray(target)) {
    std::vector<std::uint16_t> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
      decodeGray(source, bitmap.Scanline(y), row.data(), w);
      encodeGray(target, row.data(), out.Scanline(y), w);
    }
  } else if (isDeep(source) || isDeep(target)) {
    std::vector<std::uint8_t> row16(static_cast<std::size_t>(w) * 6), tmp8(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      if (source == ie48RGB) {
        encode16(target, bitmap.Scanline(y), out.Scanline(y), w, tmp8.data());
      } else if (target == ie48RGB) {
        decode16(source, bitmap.Scanline(y), out.Scanline(y), w, pal, tmp8.data());
      } else {
        decode16(source, bitmap.Scanline(y), row16.data(), w, pal, tmp8.data());
        encode16(target, row16.data(), out.Scanline(y), w, tmp8.data());
      }
    }
  } else {
    std::vector<std::uint8_t> row8(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      if (source == ie24RGB) {
        encode8(target, bitmap.Scanline(y), out.Scanline(y), w);
      } else if (target == ie24RGB) {
        decode8(source, bitmap.Scanline(y), out.Scanline(y), w, pal);
      } else {
        decode8(source, bitmap.Scanline(y), row8.data(), w, pal);
        encode8(target, row8.data(), out.Scanline(y), w);
      }
    }
  }
  replaceKeepingAlpha(bitmap, std::move(out));
}

}  // namespace pictaro
