#include "imaging/ops/Tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/ops/OpsCommon.h"

namespace pictaro {

namespace {

const TIEPixelFormatSet k24Only{ie24RGB};

inline int grayAt(const std::uint8_t* p) { return IEGray(p[2], p[1], p[0]); }

// A percentage as a gain in 1/256 steps, truncated. Held within +-2^40: far beyond what the
// program passes, and every table built from it comes out the same as with the exact value.
std::int64_t gainOf(int percent) {
  double v = (percent / 100.0 + 1) * 256;
  constexpr double kLimit = 1099511627776.0;
  v = std::clamp(v, -kLimit, kLimit);
  return static_cast<std::int64_t>(v);
}

// Rounded (halves to even) and limited to 0 .. 255; the value is limited first so that huge
// curves (contrast far outside -100 .. 100) cannot overflow the conversion.
std::uint8_t limitRound(double v) { return IELimitRound(std::clamp(v, -1.0, 256.0)); }

std::array<std::uint8_t, 256> toneTable(int brightness, int contrast) {
  if (contrast == 100) contrast = 99;  // the factor would be infinite
  const double f = contrast > 0 ? 1 / std::cos(contrast * std::numbers::pi / 200) : std::cos(contrast * 0.015708);
  std::array<std::uint8_t, 256> curve{};
  for (int j = 0; j < 256; ++j) curve[j] = limitRound((j - 170) * f + 170);
  const std::int64_t gainB = gainOf(brightness);
  std::array<std::uint8_t, 256> lut{};
  for (int k = 0; k < 256; ++k) {
    std::int64_t t = k * gainB - gainB + 256;
    t = t < 0 ? 0 : std::min<std::int64_t>(t / 256, 255);
    lut[k] = curve[static_cast<std::size_t>(t)];
  }
  return lut;
}

}  // namespace

void histAutoEqualize(TIEBitmap& rgb) {
  if (rgb.PixelFormat() != ie24RGB || rgb.empty()) return;
  const int w = rgb.Width(), h = rgb.Height();

  std::array<std::int64_t, 256> count{};
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* p = rgb.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3) ++count[grayAt(p)];
  }
  const double avg = static_cast<double>(w) * h / 256;
  std::array<std::uint8_t, 256> left{}, right{};
  int j = 0;
  double carry = 0.0;
  for (int i = 0; i < 256; ++i) {
    left[i] = IELimit(j);
    carry += static_cast<double>(count[i]);
    while (carry > avg) {
      carry -= avg;
      ++j;
    }
    right[i] = IELimit(j);
  }

  // Sums of nine pixels reach 9 x 255; dividing through a table keeps the inner loop to adds.
  std::array<std::uint8_t, 9 * 255 + 1> div9{};
  for (int s = 0; s <= 9 * 255; ++s) div9[s] = static_cast<std::uint8_t>(std::min(s / 9, 255));

  // Rows are written in place, so the original of the row above is kept aside; the row below is
  // still untouched when it is read.
  const std::size_t rowLen = static_cast<std::size_t>(w) * 3;
  std::vector<std::uint8_t> above(rowLen), here(rowLen);
  std::vector<int> columns(rowLen);
  std::memcpy(above.data(), rgb.Scanline(0), rowLen);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = rgb.Scanline(y);
    std::memcpy(here.data(), out, rowLen);
    const std::uint8_t* below = y + 1 < h ? rgb.Scanline(y + 1) : here.data();
    for (std::size_t i = 0; i < rowLen; ++i) columns[i] = above[i] + here[i] + below[i];
    for (int x = 0; x < w; ++x) {
      const std::size_t c = static_cast<std::size_t>(x) * 3;
      const std::size_t l = x > 0 ? c - 3 : c, r = x + 1 < w ? c + 3 : c;
      const std::uint8_t* p = here.data() + c;
      std::uint8_t* o = out + c;
      const int g = grayAt(p);
      if (left[g] == right[g]) {
        o[0] = left[p[0]], o[1] = left[p[1]], o[2] = left[p[2]];
        continue;
      }
      const std::uint8_t mb = div9[columns[l] + columns[c] + columns[r]];
      const std::uint8_t mg = div9[columns[l + 1] + columns[c + 1] + columns[r + 1]];
      const std::uint8_t mr = div9[columns[l + 2] + columns[c + 2] + columns[r + 2]];
      const int a = IEGray(mr, mg, mb);
      if (a > right[g]) {
        o[0] = right[p[0]], o[1] = right[p[1]], o[2] = right[p[2]];
      } else if (a < left[g]) {
        o[0] = left[p[0]], o[1] = left[p[1]], o[2] = left[p[2]];
      } else {
        o[0] = mb, o[1] = mg, o[2] = mr;
      }
    }
    std::swap(above, here);
  }
}

void adjustBrightnessContrastSaturation(TIEBitmap& rgb, int brightness, int contrast, int saturation) {
  if (rgb.PixelFormat() != ie24RGB) return;
  const std::array<std::uint8_t, 256> lut = toneTable(brightness, contrast);
  const int w = rgb.Width(), h = rgb.Height();
  const std::int64_t gainS = gainOf(saturation);
  if (gainS == 256) {
    // No saturation change: the channel average cancels out and each byte maps on its own.
    const std::size_t n = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y) {
      std::uint8_t* p = rgb.Scanline(y);
      for (std::size_t i = 0; i < n; ++i) p[i] = lut[p[i]];
    }
    return;
  }
  std::array<std::int64_t, 256> sat{}, base{};
  for (int k = 0; k < 256; ++k) {
    sat[k] = (gainS * (k + 1)) >> 8;  // arithmetic shift also for negative gains
    base[k] = k - sat[k];
  }
  auto channel = [&](std::int64_t m, int v) {
    const std::int64_t s = m + sat[v];
    return lut[static_cast<std::size_t>(s < 0 ? 0 : (s > 255 ? 255 : s))];
  };
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = rgb.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const std::int64_t m = base[(p[0] + p[1] + p[2]) / 3];
      const std::uint8_t b = channel(m, p[0]), g = channel(m, p[1]), r = channel(m, p[2]);
      p[0] = b, p[1] = g, p[2] = r;
    }
  }
}

void HistAutoEqualize(TImageProc& proc) { proc.RegionOperation(k24Only, "HistAutoEqualize", histAutoEqualize); }

void AdjustBrightnessContrastSaturation(TImageProc& proc, int brightness, int contrast, int saturation) {
  proc.RegionOperation(k24Only, "AdjustBrightnessContrastSaturation", [=](TIEBitmap& work) {
    adjustBrightnessContrastSaturation(work, brightness, contrast, saturation);
  });
}

}  // namespace pictaro
