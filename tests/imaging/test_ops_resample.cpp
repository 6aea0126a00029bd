// Resampling: size rules, the fixed-point fast linear resizer, 1-bit rules, kernel filters,
// projections, plain stretch, alpha, and the whole-image operation's undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/Resample.h"

using namespace pictaro;

namespace {

// A 24-bit image whose rows are the given gray values (all channels equal).
TIEBitmap grayRows(const std::vector<std::vector<int>>& rows) {
  // The first row gives the width, so rows must be non-empty and equally long. Each value goes
  // into all three channels.
  TIEBitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), ie24RGB);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      for (int c = 0; c < 3; ++c) b.Scanline(y)[3 * x + c] = static_cast<std::uint8_t>(rows[y][x]);
  return b;
}

// Row y of a 24-bit image, checking that the three channels agree.
std::vector<int> grayRow(const TIEBitmap& b, int y) {
  std::vector<int> out;
  for (int x = 0; x < b.Width(); ++x) {
    const std::uint8_t* p = b.Scanline(y) + 3 * x;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << x << "," << y << " is not gray";
    out.push_back(p[0]);
  }
  return out;
}

// A '.' sets the bit, so a set bit is white and a clear bit black; the gray results 0 and 255
// below rely on this.
TIEBitmap bits(const std::vector<const char*>& rows) {  // '#' black, '.' white
  TIEBitmap b(static_cast<int>(std::strlen(rows[0])), static_cast<int>(rows.size()), ie1g);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.setBit(x, y, rows[y][x] == '.');
  return b;
}

// Resamples into a fresh, empty destination so that nothing from an earlier image can show in the
// result.
TIEBitmap resampled(const TIEBitmap& src, int w, int h, TResampleFilter f) {
  TIEBitmap out;
  ResampleTo(src, out, w, h, f);
  return out;
}

// The fast linear resizer as its definition reads: a full work image, plain divisions.
TIEBitmap referenceFastLinear(const TIEBitmap& src, int nw, int nh) {
  const int W = src.Width(), H = src.Height();
  // The first pass scales the width into an int work image nw wide and still H tall; the second
  // pass scales its height. A scale above 1 interpolates between two neighbours, and a scale of 1
  // or below averages a box of source pixels.
  const double sx = static_cast<double>(nw) / W, sy = static_cast<double>(nh) / H;
  std::vector<int> work(static_cast<std::size_t>(nw) * H * 3);
  for (int y = 0; y < H; ++y)
    for (int j = 0; j < nw; ++j) {
      const double pos = j / sx;
      const int x0 = static_cast<int>(pos);
      // The fraction is kept in 17 bits (131072 = 2^17) and truncated. The >> 17 below rounds
      // negative products toward minus infinity. For 100, 0 widened to 20: j = 3, pos = 0.3, frac
      // = 39321, and (0 - 100) * 39321 >> 17 = -30, giving 70; for 0, 100 the product shifts to
      // 29.
      const int frac = static_cast<int>((pos - x0) * 131072);
      // A box runs from this output's start pixel to the next output's start pixel inclusive, so
      // neighbouring boxes share a pixel and the last box is its start alone. For 0, 100, 200, 40
      // to two, the boxes are 0..2 and 2..2, giving 100 and 200. The 1e-10 lifts quotients landing
      // just below a whole number, such as 14 / (18 / 28).
      const int x1 = static_cast<int>(std::min(j + 1, nw - 1) / sx + 1e-10);
      for (int c = 0; c < 3; ++c) {
        int v;
        // A scale of exactly 1 takes the box branch, which is why an unchanged width still
        // averages each pixel with its right neighbour.
        if (sx > 1) {
          // The right neighbour is clamped to the last column, so 0, 100 widened to four gives 0,
          // 50, 100, 100.
          const int a = src.Scanline(y)[3 * x0 + c], b = src.Scanline(y)[3 * std::min(x0 + 1, W - 1) + c];
          v = a + (((b - a) * frac) >> 17);
        } else {
          int sum = 0;
          for (int x = x0; x <= x1; ++x) sum += src.Scanline(y)[3 * x + c];
          v = sum / (x1 - x0 + 1);
        }
        work[(static_cast<std::size_t>(y) * nw + j) * 3 + c] = v;
      }
    }
  TIEBitmap out(nw, nh, ie24RGB);
  for (int i = 0; i < nh; ++i) {
    const double pos = i / sy;
    const int y0 = static_cast<int>(pos);
    const int frac = static_cast<int>((pos - y0) * 131072);
    // Same box rule as the columns, but without the 1e-10 lift.
    const int y1 = static_cast<int>(std::min(i + 1, nh - 1) / sy);
    for (int k = 0; k < nw * 3; ++k) {
      int v;
      if (sy > 1) {
        const int a = work[static_cast<std::size_t>(y0) * nw * 3 + k];
        const int b = work[static_cast<std::size_t>(std::min(y0 + 1, H - 1)) * nw * 3 + k];
        v = a + (((b - a) * frac) >> 17);
      } else {
        int sum = 0;
        for (int y = y0; y <= y1; ++y) sum += work[static_cast<std::size_t>(y) * nw * 3 + k];
        v = sum / (y1 - y0 + 1);
      }
      out.Scanline(i)[k] = static_cast<std::uint8_t>(v);
    }
  }
  return out;
}

const TResampleFilter kAllFilters[] = {rfNone,     rfTriangle, rfHermite,   rfBell,     rfBSpline,
                                       rfLanczos3, rfMitchell, rfNearest,   rfLinear,   rfFastLinear,
                                       rfBilinear, rfBicubic,  rfProjectBW, rfProjectWB};

const TIEPixelFormat kAllFormats[] = {ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB};

// The two projections are the only filters that turn every source format into 1-bit in these
// tests.
bool isProjection(TResampleFilter f) { return f == rfProjectBW || f == rfProjectWB; }

}  // namespace

TEST(ResampleSize, RulesForMinusOneOtherNegativesAndZero) {
  struct Case {
    int W, H, w, h;
    bool produced;
    int nw, nh;
  };
  const Case cases[] = {
      {800, 600, -1, 300, true, 400, 300},  // keeps the aspect ratio from the requested height
      {800, 600, 400, -1, true, 400, 300},  // ... from the new width
      {800, 600, -5, 10, true, 5, 10},      // other negatives count as their absolute value
      {800, 600, 7, -9, true, 7, 9},       {800, 600, 0, 0, true, 800, 600},  // 0 keeps the side
      {800, 600, 0, 300, true, 800, 300},  {800, 600, 0, -1, true, 800, 600},
      {800, 600, -1, 0, true, 1, 600},                                       // 0 * 800 div 600 is 0, at least 1
      {800, 600, 1, -1, true, 1, 1},                                         // 1 * 600 div 800 is 0, at least 1
      {3, 1000, -1, 1000, true, 3, 1000},  {800, 600, -1, -1, false, 0, 0},  // both negative: nothing
      {800, 600, -3, -7, false, 0, 0},     {0, 600, 10, 10, false, 0, 0},    // empty image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " -> " << c.w << "," << c.h);
    int nw = 0, nh = 0;
    // IEResampleSize reports whether there is anything to produce; nw and nh are only compared
    // when there is.
    ASSERT_EQ(IEResampleSize(c.W, c.H, c.w, c.h, nw, nh), c.produced);
    if (c.produced) {
      EXPECT_EQ((std::pair{nw, nh}), (std::pair{c.nw, c.nh}));
    }
  }
}

// When both sides are negative the destination must stay untouched. A request that works out to
// the source size copies the source, keeping even 8-bit gray, which fast linear would otherwise
// make 24-bit. Source and destination may be the same bitmap.
TEST(ResampleTo, BothNegativeLeavesTheDestinationAndSameSizeCopies) {
  const TIEBitmap src = test::makeTestImage(9, 7);
  TIEBitmap dst = test::makeTestImage(3, 2);
  const TIEBitmap before = dst.copy();
  ResampleTo(src, dst, -4, -4, rfFastLinear);
  EXPECT_TRUE(dst == before);
  TIEBitmap gray = test::makeTestImage(9, 7);
  IEConvertPixelFormat(gray, ie8g);
  ResampleTo(gray, dst, 0, 7, rfFastLinear);  // same size: a copy, format kept
  EXPECT_TRUE(dst == gray);
  // In place.
  TIEBitmap img = test::makeTestImage(9, 7);
  ResampleTo(img, img, 5, 4, rfTriangle);
  EXPECT_EQ((std::pair{img.Width(), img.Height()}), (std::pair{5, 4}));
}

TEST(FastLinear, ExamplesOfTheDefinition) {
  {
    SCOPED_TRACE("enlarging 0, 100 to four pixels");
    EXPECT_EQ(grayRow(resampled(grayRows({{0, 100}}), 4, 1, rfFastLinear), 0), (std::vector{0, 50, 100, 100}));
  }
  {
    SCOPED_TRACE("shrinking 0, 100, 200, 40 to two: the last box is its start pixel alone");
    EXPECT_EQ(grayRow(resampled(grayRows({{0, 100, 200, 40}}), 2, 1, rfFastLinear), 0), (std::vector{100, 200}));
  }
  {
    SCOPED_TRACE("halving only the height still averages with the right neighbour");
    const std::vector<int> row{10, 20, 30, 40, 50, 60};
    const TIEBitmap out = resampled(grayRows({row, row, row, row}), 6, 2, rfFastLinear);
    // The same width means scale 1 and the box branch, so each output averages pixels x and x + 1,
    // (10 + 20) / 2 = 15. The last column's box holds only itself, so it keeps 60. Halving the
    // height averages rows that are all equal.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(grayRow(out, y), (std::vector{15, 25, 35, 45, 55, 60}));
  }
  {
    SCOPED_TRACE("interpolation rounds toward minus infinity: fraction 0.3 at column 3 of 20");
    EXPECT_EQ(grayRow(resampled(grayRows({{100, 0}}), 20, 1, rfFastLinear), 0)[3], 70);
    EXPECT_EQ(grayRow(resampled(grayRows({{0, 100}}), 20, 1, rfFastLinear), 0)[3], 29);
  }
  {
    SCOPED_TRACE("vertical interpolation the same way");
    const TIEBitmap out = resampled(grayRows({{100}, {0}}), 1, 20, rfFastLinear);
    EXPECT_EQ(grayRow(out, 3)[0], 70);
  }
}

// The optimised passes (row cache, reciprocal division) against the definition, on noise.
TEST(FastLinear, BitExactAgainstTheDefinition) {
  // The sizes mix enlarging and shrinking on each axis, unchanged sides that take the box branch,
  // 1 x 1 at either end, the near-equal 97 to 96 and 28 to 18, whose column boxes depend on the
  // 1e-10 lift.
  const std::pair<int, int> sizes[][2] = {
      {{40, 30}, {8, 6}},     {{40, 30}, {13, 7}}, {{7, 5}, {20, 13}},   {{7, 5}, {7, 13}},  {{7, 5}, {3, 5}},
      {{16, 9}, {40, 4}},     {{16, 9}, {5, 30}},  {{1, 1}, {5, 3}},     {{13, 11}, {1, 1}}, {{97, 3}, {96, 2}},
      {{300, 200}, {41, 29}}, {{5, 300}, {1, 17}}, {{28, 28}, {18, 18}},  // 14 / (18 / 28) is just below 14
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0].first << "x" << s[0].second << " -> " << s[1].first << "x" << s[1].second);
    const TIEBitmap src = test::noiseImage(ie24RGB, s[0].first, s[0].second, false);
    const TIEBitmap out = resampled(src, s[1].first, s[1].second, rfFastLinear);
    EXPECT_TRUE(out == referenceFastLinear(src, s[1].first, s[1].second));
  }
}

// Other formats are converted first, so the output is 24-bit and equals the reference run on the
// converted copy.
TEST(FastLinear, OtherFormatsGoThrough24Bit) {
  for (TIEPixelFormat f : {ie8g, ie8p, ie16g, ie48RGB, ieCMYK, ie32RGB}) {
    SCOPED_TRACE(IEPixelFormatName(f));
    const TIEBitmap src = test::noiseImage(f, 11, 9, false);
    TIEBitmap as24 = src.copy();
    IEConvertPixelFormat(as24, ie24RGB);
    const TIEBitmap out = resampled(src, 5, 14, rfFastLinear);
    EXPECT_EQ(out.PixelFormat(), ie24RGB);
    EXPECT_TRUE(out == referenceFastLinear(as24, 5, 14));
  }
}

// Black reads as 0 and white as 255, then interpolated as for a gray row. The midway output is 255
// * 65536 >> 17 = 127, not 128.
TEST(OneBit, EnlargingInterpolatesBetweenBlackAndWhite) {
  const TIEBitmap out = resampled(bits({"#.", "#."}), 4, 4, rfFastLinear);
  ASSERT_EQ(out.PixelFormat(), ie24RGB);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(grayRow(out, y), (std::vector{0, 127, 255, 255}));
  // Interpolation in both directions even when only one factor is at least 1.
  const TIEBitmap mixed = resampled(bits({"#.#.", "...."}), 2, 4, rfBilinear);
  EXPECT_EQ(grayRow(mixed, 0), (std::vector{0, 0}));
  EXPECT_EQ(grayRow(mixed, 1), (std::vector{127, 127}));
  EXPECT_EQ(grayRow(mixed, 2), (std::vector{255, 255}));
}

TEST(OneBit, ShrinkingCountsWhitePixelsInOverlappingBoxes) {
  // Halving: box rows and columns of 2k-1 .. 2k+1, limited to the image.
  const TIEBitmap half = resampled(bits({"####", "#.##", "####", "###."}), 2, 2, rfBicubic);
  EXPECT_EQ(grayRow(half, 0), (std::vector{255 / 4, 255 / 6}));
  EXPECT_EQ(grayRow(half, 1), (std::vector{255 / 6, 2 * 255 / 9}));
  // The row box ends at trunc(trunc(f) / 2 + f j) but the column box at trunc(e / 2 + e k): at
  // 29 -> 10 (2.9) output (1, 1) covers columns 1 .. 4 and rows 1 .. 3 only.
  std::vector<std::string> rows(29, std::string(29, '#'));
  rows[4][4] = '.';
  std::vector<const char*> ptrs;
  for (const auto& r : rows) ptrs.push_back(r.c_str());
  // A white pixel at row 4, column 4 lies within the box's columns but not its rows, so the output
  // stays black.
  EXPECT_EQ(grayRow(resampled(bits(ptrs), 10, 10, rfFastLinear), 1)[1], 0);
  rows[4][4] = '#';
  rows[3][4] = '.';
  // Moved to row 3 it is counted among 4 x 3 = 12 pixels: 255 / 12 = 21.
  EXPECT_EQ(grayRow(resampled(bits(ptrs), 10, 10, rfFastLinear), 1)[1], 255 / 12);
}

// From a 1-bit source only stretch and the projections keep 1-bit. Every other filter yields
// 24-bit with equal channels, which grayRow checks.
TEST(OneBit, ResultFormats) {
  const TIEBitmap src = bits({"#.#", ".#.", "##."});
  for (TResampleFilter f : kAllFilters) {
    SCOPED_TRACE(IEResampleFilterName(f));
    const TIEBitmap out = resampled(src, 7, 2, f);
    const TIEPixelFormat want = (f == rfNone || isProjection(f)) ? ie1g : ie24RGB;
    EXPECT_EQ(out.PixelFormat(), want);
    if (want == ie24RGB)
      for (int y = 0; y < out.Height(); ++y) grayRow(out, y);
  }
}

// Every filter in every format, including 1 x 1 sources and targets and a one-pixel-wide source,
// must hit the requested size with an alpha plane of the same size. Projections give 1-bit,
// stretch keeps the format, and fast linear always gives 24-bit. The other filters give 24-bit for
// 1-bit or palette sources and otherwise keep the format.
TEST(Resample, EveryFilterGivesTheRequestedSizeInEveryFormat) {
  const std::pair<int, int> shapes[][2] = {
      {{7, 5}, {20, 13}}, {{40, 30}, {7, 3}}, {{13, 11}, {8, 17}},
      {{13, 11}, {1, 1}}, {{1, 1}, {5, 3}},   {{1, 9}, {4, 2}},
  };
  for (TIEPixelFormat fmt : kAllFormats)
    for (TResampleFilter f : kAllFilters)
      for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << IEPixelFormatName(fmt) << " " << IEResampleFilterName(f) << " " << s[0].first
                                        << "x" << s[0].second << " -> " << s[1].first << "x" << s[1].second);
        const TIEBitmap src = test::noiseImage(fmt, s[0].first, s[0].second, true);
        const TIEBitmap out = resampled(src, s[1].first, s[1].second, f);
        ASSERT_EQ((std::pair{out.Width(), out.Height()}), s[1]);
        ASSERT_TRUE(out.HasAlphaChannel());
        EXPECT_EQ(out.AlphaChannelOrNull()->Width(), s[1].first);
        EXPECT_EQ(out.AlphaChannelOrNull()->Height(), s[1].second);
        TIEPixelFormat want = fmt;
        if (isProjection(f))
          want = ie1g;
        else if (f != rfNone && (fmt == ie1g || fmt == ie8p || f == rfFastLinear))
          want = ie24RGB;
        EXPECT_EQ(out.PixelFormat(), want);
      }
}

// A constant image must come back identical for every smoothing filter when enlarging, shrinking
// and mixed, in 8-bit RGB, 16-bit gray and float. The weights for each output must therefore
// reproduce a constant exactly.
TEST(KernelFilters, UniformImagesStayUniform) {
  const TResampleFilter filters[] = {rfTriangle, rfHermite, rfBell,       rfBSpline,  rfLanczos3, rfMitchell,
                                     rfNearest,  rfLinear,  rfFastLinear, rfBilinear, rfBicubic};
  for (TResampleFilter f : filters)
    for (auto size : {std::pair{29, 7}, std::pair{5, 4}, std::pair{3, 40}}) {
      SCOPED_TRACE(testing::Message() << IEResampleFilterName(f) << " to " << size.first << "x" << size.second);
      TIEBitmap rgb(13, 11, ie24RGB);
      TIEBitmap g16(13, 11, ie16g);
      TIEBitmap fl(13, 11, ie32f);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
          std::uint8_t* p = rgb.Scanline(y) + 3 * x;
          p[0] = 17, p[1] = 200, p[2] = 99;
          const std::uint16_t v16 = 40000;
          std::memcpy(g16.Scanline(y) + 2 * x, &v16, 2);
          const float vf = 0.3f;
          std::memcpy(fl.Scanline(y) + 4 * x, &vf, 4);
        }
      // Touching the alpha plane creates it; the check below expects it to stay opaque everywhere.
      rgb.AlphaChannel().Scanline(0)[0] = 255;  // fully opaque alpha stays opaque
      const TIEBitmap out = resampled(rgb, size.first, size.second, f);
      const TIEBitmap out16 = resampled(g16, size.first, size.second, f);
      const TIEBitmap outf = resampled(fl, size.first, size.second, f);
      for (int y = 0; y < size.second; ++y)
        for (int x = 0; x < size.first; ++x) {
          const std::uint8_t* p = out.Scanline(y) + 3 * x;
          ASSERT_EQ((std::array{p[0], p[1], p[2]}), (std::array<std::uint8_t, 3>{17, 200, 99})) << x << "," << y;
          ASSERT_EQ(out.AlphaChannelOrNull()->Scanline(y)[x], 255);
          if (f == rfFastLinear) continue;  // goes through 24 bits
          std::uint16_t v16;
          std::memcpy(&v16, out16.Scanline(y) + 2 * x, 2);
          ASSERT_EQ(v16, 40000);
          float vf;
          std::memcpy(&vf, outf.Scanline(y) + 4 * x, 4);
          ASSERT_NEAR(vf, 0.3f, 1e-6f);
        }
    }
}

// A ramp halved stays the ramp sampled at the centres of the source pairs: weights are
// centred on the right pixels.
TEST(KernelFilters, HalvingARampKeepsItAligned) {
  TIEBitmap ramp(128, 3, ie8g);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 128; ++x) ramp.Scanline(y)[x] = static_cast<std::uint8_t>(2 * x);
  for (TResampleFilter f :
       {rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell, rfNearest, rfLinear, rfBilinear, rfBicubic}) {
    SCOPED_TRACE(IEResampleFilterName(f));
    const TIEBitmap out = resampled(ramp, 64, 3, f);
    ASSERT_EQ(out.PixelFormat(), ie8g);
    // Source pixels 2x and 2x + 1 hold 4x and 4x + 2, so a correctly centred half-size output at x
    // is 4x + 1. The tolerance of 1 leaves room only for rounding, and columns near the edges,
    // where kernels are cut off, are skipped.
    for (int x = 4; x < 60; ++x) EXPECT_NEAR(out.Scanline(1)[x], 4 * x + 1, 1) << "column " << x;
  }
}

TEST(KernelFilters, SignedLabChannelsAndPaletteImages) {
  // a = -20 and b = +30 everywhere: filtering as unsigned bytes would not keep them.
  TIEBitmap lab(9, 9, ieCIELab);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      std::uint8_t* p = lab.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x < 4 ? 50 : 200);
      p[1] = static_cast<std::uint8_t>(-20);
      p[2] = 30;
    }
  const TIEBitmap out = resampled(lab, 4, 4, rfLanczos3);
  for (int x = 0; x < 4; ++x) {
    // -20 is stored as the byte 236 and must read back as -20 in every column, with b at 30, while
    // L steps from 50 to 200.
    EXPECT_EQ(static_cast<std::int8_t>(out.Scanline(2)[3 * x + 1]), -20);
    EXPECT_EQ(out.Scanline(2)[3 * x + 2], 30);
  }
  // A palette image must resample exactly as its 24-bit conversion does.
  const TIEBitmap pal = test::noiseImage(ie8p, 9, 9, false);
  TIEBitmap as24 = pal.copy();
  IEConvertPixelFormat(as24, ie24RGB);
  EXPECT_TRUE(resampled(pal, 4, 5, rfMitchell) == resampled(as24, 4, 5, rfMitchell));
}

TEST(Projection, AnyBlackOrAnyWhiteWins) {
  const TIEBitmap src = bits({"#...", "...#", "....", "...."});
  // Halving gives each output one 2 x 2 block. Both top blocks hold a black pixel, so black-wins
  // gives black there and white below, while white-wins finds white in every block.
  const TIEBitmap bw = resampled(src, 2, 2, rfProjectBW);
  const TIEBitmap wb = resampled(src, 2, 2, rfProjectWB);
  ASSERT_EQ(bw.PixelFormat(), ie1g);
  EXPECT_EQ((std::array{bw.getBit(0, 0), bw.getBit(1, 0), bw.getBit(0, 1), bw.getBit(1, 1)}),
            (std::array{false, false, true, true}));
  EXPECT_EQ((std::array{wb.getBit(0, 0), wb.getBit(1, 0), wb.getBit(0, 1), wb.getBit(1, 1)}),
            (std::array{true, true, true, true}));
  // Boxes of 3 -> 2: [0, 2) and [1, 3).
  const TIEBitmap odd = resampled(bits({"..#"}), 2, 1, rfProjectBW);
  EXPECT_EQ((std::array{odd.getBit(0, 0), odd.getBit(1, 0)}), (std::array{true, false}));
  // Enlarging repeats pixels.
  const TIEBitmap big = resampled(bits({"#."}), 4, 1, rfProjectWB);
  EXPECT_EQ((std::array{big.getBit(0, 0), big.getBit(1, 0), big.getBit(2, 0), big.getBit(3, 0)}),
            (std::array{false, false, true, true}));
  // Colour sources: gray 128 and above is white.
  const TIEBitmap gray = resampled(grayRows({{127, 128, 255, 0}}), 4, 2, rfProjectBW);
  EXPECT_EQ((std::array{gray.getBit(0, 1), gray.getBit(1, 1), gray.getBit(2, 1), gray.getBit(3, 1)}),
            (std::array{false, true, true, false}));
}

// rfNone copies one source pixel per output in the source format, so palette indices and the
// palette come through unchanged; 3 to 6 repeats each index twice.
TEST(Stretch, NearestPixelInTheSourceFormat) {
  TIEBitmap pal(3, 1, ie8p);
  pal.Palette()[7] = TRGB{1, 2, 3};
  pal.Scanline(0)[0] = 7, pal.Scanline(0)[1] = 8, pal.Scanline(0)[2] = 9;
  const TIEBitmap out = resampled(pal, 6, 2, rfNone);
  ASSERT_EQ(out.PixelFormat(), ie8p);
  EXPECT_EQ(out.Palette()[7], (TRGB{1, 2, 3}));
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ((std::vector<int>(out.Scanline(y), out.Scanline(y) + 6)), (std::vector{7, 7, 8, 8, 9, 9}));
  const TIEBitmap b = resampled(bits({"#.#.#"}), 2, 1, rfNone);  // centres of 2.5-pixel boxes: 1, 3
  EXPECT_EQ((std::array{b.getBit(0, 0), b.getBit(1, 0)}), (std::array{true, true}));
  const TIEBitmap wide = test::noiseImage(ie48RGB, 4, 4, false);
  const TIEBitmap half = resampled(wide, 2, 2, rfNone);  // pixels 1 and 3 of rows 1 and 3
  EXPECT_EQ(std::memcmp(half.Scanline(0), wide.Scanline(1) + 6, 6), 0);
  EXPECT_EQ(std::memcmp(half.Scanline(1) + 6, wide.Scanline(3) + 18, 6), 0);
}

// Alpha 0, 100 widened by fast linear gives 0, 50, 100, 100, as a gray row would. Stretch gives 0,
// 0, 100, 100, and the projection to 1 x 1 gives 0.
TEST(Alpha, ResampledWithTheSameFilter) {
  TIEBitmap src = grayRows({{0, 0}});
  src.AlphaChannel().Scanline(0)[0] = 0;
  src.AlphaChannel().Scanline(0)[1] = 100;
  const TIEBitmap out = resampled(src, 4, 1, rfFastLinear);
  const std::uint8_t* a = out.AlphaChannelOrNull()->Scanline(0);
  EXPECT_EQ((std::vector<int>(a, a + 4)), (std::vector{0, 50, 100, 100}));
  const TIEBitmap stretched = resampled(src, 4, 1, rfNone);
  a = stretched.AlphaChannelOrNull()->Scanline(0);
  EXPECT_EQ((std::vector<int>(a, a + 4)), (std::vector{0, 0, 100, 100}));
  const TIEBitmap projected = resampled(src, 1, 1, rfProjectBW);
  EXPECT_EQ(projected.AlphaChannelOrNull()->Scanline(0)[0], 0);
  // A kernel filter treats alpha as its own gray image.
  TIEBitmap gray(2, 1, ie8g);
  gray.Scanline(0)[0] = 0, gray.Scanline(0)[1] = 100;
  EXPECT_EQ(resampled(src, 5, 3, rfLanczos3).AlphaChannelOrNull()->Scanline(1)[2],
            resampled(gray, 5, 3, rfLanczos3).Scanline(1)[2]);
}

// Resample works on the whole image whatever the selection and records one undo step captioned
// with the requested values as given.
TEST(ResampleOperation, UndoCaptionAndNoOpCases) {
  TIEBitmapView view;
  TImageProc proc;
  proc.AttachedView = &view;
  view.Bitmap = test::makeTestImage(800, 600);
  const TIEBitmap original = view.Bitmap.copy();

  Resample(proc, 800, 600, rfFastLinear);  // same size: nothing at all
  EXPECT_EQ(proc.UndoCount(), 0);
  EXPECT_EQ(view.UpdateCount, 0);
  EXPECT_TRUE(view.Bitmap == original);
  Resample(proc, -2, -3, rfFastLinear);  // both negative: nothing either
  EXPECT_EQ(proc.UndoCount(), 0);
  EXPECT_TRUE(view.Bitmap == original);

  view.SelectRect(10, 10, 20, 20);  // the selection plays no part
  // -1 keeps the aspect ratio: 300 * 800 / 600 = 400, so the result is 400 x 300 and equals the
  // reference run directly.
  Resample(proc, -1, 300, rfFastLinear);
  EXPECT_EQ((std::pair{view.Bitmap.Width(), view.Bitmap.Height()}), (std::pair{400, 300}));
  EXPECT_EQ(proc.UndoCaption(0), "Resample -1,300");
  EXPECT_TRUE(view.Bitmap == referenceFastLinear(original, 400, 300));
  EXPECT_EQ(view.UpdateCount, 1);
  proc.Undo();
  EXPECT_TRUE(view.Bitmap == original);

  Resample(proc, 0, 0, rfFastLinear);  // requested differs from the size: undo, then a copy
  EXPECT_EQ(proc.UndoCaption(0), "Resample 0,0");
  EXPECT_TRUE(view.Bitmap == original);

  // A 1-bit image is still accepted, and fast linear returns 24-bit gray.
  IEConvertPixelFormat(view.Bitmap, ie1g);
  Resample(proc, 400, 300, rfFastLinear);  // any format accepted; 1-bit becomes 24-bit gray
  EXPECT_EQ(proc.UndoCaption(0), "Resample 400,300");
  EXPECT_EQ(view.Bitmap.PixelFormat(), ie24RGB);
}

TEST(ResampleOperation, TinyAndEmptyImages) {
  TIEBitmapView view;
  TImageProc proc;
  proc.AttachedView = &view;
  Resample(proc, 10, 10, rfFastLinear);  // no image
  EXPECT_EQ(view.UpdateCount, 0);
  view.Bitmap = grayRows({{42}});
  Resample(proc, 3, 2, rfFastLinear);  // processed, but a 1 x 1 image records no undo
  EXPECT_EQ(proc.UndoCount(), 0);
  // Row 1 of the 3 x 2 result repeats the single gray value in every column.
  EXPECT_EQ(grayRow(view.Bitmap, 1), (std::vector{42, 42, 42}));
}
