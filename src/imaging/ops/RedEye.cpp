#include "imaging/ops/RedEye.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace pictaro {

namespace {

// How red a pixel is: its red against green plus blue, weighted by how much bluer than green it
// is (within 0.5 .. 1.5). Red eyes score above 0.7.
double redness(int r, int g, int b) {
  int s = g + b;
  if (s < 1) s = 1;
  const double q = g >= 2 ? static_cast<double>(b) / g : static_cast<double>(b);
  double k = std::sqrt(q);
  if (k > 1.5) k = 1.5;
  if (k < 0.5) k = 0.5;
  return static_cast<double>(r) / s * k;
}

// Nearest integer, halves to even, as IERound, for 0 <= v < 2^51: adding 1.5 * 2^52 leaves no
// fraction bits, so the addition itself rounds in the default mode. A library call per value
// would dominate the strongly red pixels.
inline std::uint8_t roundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return static_cast<std::uint8_t>(static_cast<int>((v + kShift) - kShift));
}

// For each green and blue pair, the largest red that is still not red enough. Redness grows
// with red for fixed green and blue (rounded division and multiplication are monotonic), so
// one comparison against this table settles most pixels without any floating point.
const std::array<std::uint8_t, 65536>& notRedLimit() {
  static const std::array<std::uint8_t, 65536> table = [] {
    std::array<std::uint8_t, 65536> t{};
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        int lo = 0, hi = 255;  // redness(lo) <= 0.7 holds for red 0
        if (redness(hi, g, b) <= 0.7) {
          lo = hi;
        } else {
          while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (redness(mid, g, b) <= 0.7 ? lo : hi) = mid;
          }
        }
        t[static_cast<std::size_t>(g << 8 | b)] = static_cast<std::uint8_t>(lo);
      }
    return t;
  }();
  return table;
}

}  // namespace

void removeRedEyes(TIEBitmap& rgb, TImageProc* progress) {
  if (rgb.PixelFormat() != ie24RGB) return;
  const std::array<std::uint8_t, 65536>& limit = notRedLimit();
  const int w = rgb.Width(), h = rgb.Height();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = rgb.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int b = p[0], g = p[1], r = p[2];
      if (r <= limit[static_cast<std::size_t>(g << 8 | b)]) continue;
      double t = 1.775 - (0.75 * redness(r, g, b) + 0.25);
      if (t < 0) t = 0;
      const double v = t * t;
      p[2] = roundHalfEven(r * v);
      p[0] = roundHalfEven(b * (1 - (1 - v) / 2));
      p[1] = roundHalfEven(g * (1 - (1 - v) / 4));
    }
    if (progress) progress->Progress(y + 1, h);
  }
}

void RemoveRedEyes(TImageProc& proc) {
  proc.RegionOperation({ie24RGB}, "RemoveRedEyes", [&proc](TIEBitmap& work) { removeRedEyes(work, &proc); });
}

}  // namespace pictaro
