// Frequency-domain filter of the "FFT" page: exact round trip, cleared regions, the spectrum.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/Fft.h"
#include "imaging/ops/OpsCommon.h"

using namespace pictaro;

namespace {

TIEBitmap noisy(int width, int height, std::uint32_t seed = 777) {
  TIEBitmap b(width, height, ie24RGB);
  std::uint32_t s = seed;
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i) {
      s = s * 1664525u + 1013904223u;
      b.Scanline(y)[i] = static_cast<std::uint8_t>(s >> 24);
    }
  return b;
}

// Everything of a w x h spectrum except its centre, the zero frequency.
std::vector<TIEFftRect> allButCentre(int w, int h) {
  const int cx = w / 2, cy = h / 2;
  return {{0, 0, cx, h}, {cx + 1, 0, w, h}, {cx, 0, cx + 1, cy}, {cx, cy + 1, cx + 1, h}};
}

// Sum of the squared differences between horizontal and vertical neighbours: edges count
// more the sharper they are.
long long sharpness(const TIEBitmap& b) {
  long long v = 0;
  auto sq = [](int d) { return static_cast<long long>(d) * d; };
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < b.Width() * 3; ++i) {
      if (i + 3 < b.Width() * 3) v += sq(b.Scanline(y)[i + 3] - b.Scanline(y)[i]);
      if (y + 1 < b.Height()) v += sq(b.Scanline(y + 1)[i] - b.Scanline(y)[i]);
    }
  return v;
}

}  // namespace

TEST(Fft, WithoutClearedRegionsTheImageComesBackExactly) {
  const struct { int w, h; } sizes[] = {{7, 5}, {8, 6}, {13, 11}, {1, 9}, {16, 1}, {64, 37}, {1, 1}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const TIEBitmap original = noisy(s.w, s.h);
    TIEBitmap b = original.copy();
    IEFftFilter(b, false, {});
    EXPECT_TRUE(b == original);
    // Rectangles wholly outside the spectrum clear nothing.
    IEFftFilter(b, false, {{-5, -5, 0, 100}, {s.w, 0, s.w + 3, s.h}, {3, 3, 3, 9}});
    EXPECT_TRUE(b == original);
  }
}

TEST(Fft, GrayScaleGivesTheGrayImage) {
  const TIEBitmap original = noisy(12, 7);
  TIEBitmap b = original.copy();
  IEFftFilter(b, true, {});
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 12; ++x) {
      const std::uint8_t* o = original.Scanline(y) + 3 * x;
      const std::uint8_t* p = b.Scanline(y) + 3 * x;
      const int g = IEGray(o[2], o[1], o[0]);
      ASSERT_EQ(p[0], g);
      ASSERT_EQ(p[1], g);
      ASSERT_EQ(p[2], g);
    }
}

TEST(Fft, OnlyTheCentreLeftGivesTheMeanColour) {
  const struct { int w, h; } sizes[] = {{7, 5}, {8, 6}, {10, 9}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    TIEBitmap b = noisy(s.w, s.h, 31);
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        for (int c = 0; c < 3; ++c) sum[c] += b.Scanline(y)[3 * x + c];
    IEFftFilter(b, false, allButCentre(s.w, s.h));
    for (int c = 0; c < 3; ++c) {
      const double mean = sum[c] / (s.w * s.h);
      ASSERT_GT(std::abs(mean - std::floor(mean) - 0.5), 1e-3) << "a tie would make the test fragile";
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(b.Scanline(y)[3 * x + c], IERound(mean)) << x << "," << y << " " << c;
    }
  }
}

TEST(Fft, ClearingOneSideOfAPairRemovesTheWave) {
  // Columns alternate 100 and 200 in red and follow two cosine periods in green: the red wave
  // sits at the highest horizontal frequency (spectrum column 0), the green one at columns
  // w / 2 - 2 and w / 2 + 2 of the centre row. Clearing one point of each removes the wave.
  const int w = 8, h = 5;
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = 77;
      p[1] = static_cast<std::uint8_t>(IERound(120 + 60 * std::cos(2 * M_PI * 2 * x / w)));
      p[2] = x % 2 ? 200 : 100;
    }
  for (const int side : {w / 2 - 2, w / 2 + 2}) {
    SCOPED_TRACE(side);
    TIEBitmap f = b.copy();
    IEFftFilter(f, false, {{0, h / 2, 1, h / 2 + 1}, {side, h / 2, side + 1, h / 2 + 1}});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = f.Scanline(y) + 3 * x;
        ASSERT_EQ(p[0], 77);
        ASSERT_EQ(p[1], 120);
        ASSERT_EQ(p[2], 150);
      }
  }
}

TEST(Fft, ClearingHighFrequenciesBlurs) {
  // A sharp-edged picture; keep only a 9 x 9 block of the lowest frequencies.
  const int w = 40, h = 30;
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) b.Scanline(y)[3 * x + c] = ((x / 5 + y / 5) % 2) ? 230 : 20;
  const int cx = w / 2, cy = h / 2;
  TIEBitmap f = b.copy();
  IEFftFilter(f, false,
              {{0, 0, cx - 4, h}, {cx + 5, 0, w, h}, {cx - 4, 0, cx + 5, cy - 4}, {cx - 4, cy + 5, cx + 5, h}});
  EXPECT_LT(sharpness(f) * 2, sharpness(b));
  EXPECT_GT(sharpness(f), 0);
  long long sumB = 0, sumF = 0;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i) sumB += b.Scanline(y)[i], sumF += f.Scanline(y)[i];
  EXPECT_NEAR(static_cast<double>(sumF) / sumB, 1.0, 0.02);
}

TEST(Fft, SpectrumIsCentredAndShowsClearedRegionsBlack) {
  // A flat image has only the zero frequency.
  TIEBitmap flat(9, 6, ie24RGB);
  for (int y = 0; y < 6; ++y)
    for (int i = 0; i < 27; ++i) flat.Scanline(y)[i] = 90;
  TIEBitmap s;
  IEFftSpectrum(flat, false, {}, s);
  ASSERT_EQ(s.PixelFormat(), ie24RGB);
  ASSERT_EQ(s.Width(), 9);
  ASSERT_EQ(s.Height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(s.Scanline(y)[3 * x + c], (x == 4 && y == 3) ? 255 : 0) << x << "," << y;

  // A noisy image: cleared rectangles and their mirrors are black; the rest is symmetric.
  const TIEBitmap n = noisy(11, 8);
  IEFftSpectrum(n, true, {{1, 1, 3, 2}}, s);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 11; ++x) {
      const std::uint8_t* p = s.Scanline(y) + 3 * x;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
      const bool inRect = x >= 1 && x < 3 && y == 1;
      // Mirror through the centre (5, 4); row 0 (the highest frequency of an even height) and
      // its mirror row 8 wrap onto each other.
      const int mx = (2 * 5 - x + 11) % 11, my = (2 * 4 - y + 8) % 8;
      const bool inMirror = mx >= 1 && mx < 3 && my == 1;
      EXPECT_EQ(p[0], s.Scanline(my)[3 * mx]) << x << "," << y;
      EXPECT_EQ(p[0] == 0, inRect || inMirror) << x << "," << y;
    }
  EXPECT_EQ(s.Scanline(4)[3 * 5], 255);

  // The spectrum may replace the image it is made from.
  TIEBitmap same = n.copy();
  IEFftSpectrum(same, true, {{1, 1, 3, 2}}, same);
  EXPECT_TRUE(same == s);
}

TEST(Fft, OtherPixelFormatsAreLeftAlone) {
  for (TIEPixelFormat f : {ie1g, ie8p, ie8g, ie16g, ie48RGB, ie32RGB}) {
    SCOPED_TRACE(int(f));
    const TIEBitmap original = test::makeTestImage(13, 11, f);
    TIEBitmap b = original.copy();
    IEFftFilter(b, false, allButCentre(13, 11));
    IEFftFilter(b, true, {});
    EXPECT_TRUE(b == original);
    TIEBitmap s = test::makeTestImage(3, 3);
    IEFftSpectrum(original, true, {}, s);
    EXPECT_TRUE(s.empty());
  }
}

TEST(Fft, RunsOnSeveralThreadsAtOnce) {
  std::vector<TIEBitmap> images, originals;
  for (int i = 0; i < 4; ++i) {
    originals.push_back(noisy(30 + i, 20 + 3 * i, static_cast<std::uint32_t>(i)));
    images.push_back(originals.back().copy());
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&images, i] {
      for (int k = 0; k < 20; ++k) IEFftFilter(images[i], false, {});
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(images[i] == originals[i]) << i;
}
