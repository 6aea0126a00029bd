/*
 * Tests for IEPreferredFormat, which picks a target from a set of formats, and for
 * IEConvertPixelFormat between the real formats. Helpers build random bitmaps, one-colour bitmaps
 * and converted copies. converted() also checks that format and size come out right. The tests
 * cover exact rules to and from 24-bit, lossless round trips, palette building, CMYK and Lab
 * reference values within tolerances, every pair of real formats, alpha preservation, clamping of
 * float gray, and no-op cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"

using namespace pictaro;

namespace {

// kReal lists the ten formats that the pair tests walk in both directions. The odd widths, one
// among them, leave 1-bit rows ending in a partial byte.
constexpr TIEPixelFormat kReal[] = {ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB};
constexpr int kWidths[] = {1, 7, 13, 33};

// Every byte of the rows random, padding included, so stray reads of padding show.
TIEBitmap randomBitmap(int w, int h, TIEPixelFormat f, unsigned seed) {
  TIEBitmap b(w, h, f);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < b.byteCount(); ++i) b.bits()[i] = static_cast<std::uint8_t>(rng());
  return b;
}

// Fills the bitmap's alpha channel, as returned by AlphaChannel(), with random bytes. A fixed seed
// keeps the test repeatable.
void addRandomAlpha(TIEBitmap& b, unsigned seed) {
  TIEBitmap& a = b.AlphaChannel();
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < a.byteCount(); ++i) a.bits()[i] = static_cast<std::uint8_t>(rng());
}

// Converts a copy, so the source stays intact for later comparison. The checks are EXPECT rather
// than ASSERT, so a wrong result is recorded and the bitmap is still returned for the caller's own
// checks.
TIEBitmap converted(const TIEBitmap& b, TIEPixelFormat f) {
  TIEBitmap c = b.copy();
  IEConvertPixelFormat(c, f);
  EXPECT_EQ(c.PixelFormat(), f);
  EXPECT_EQ(c.Width(), b.Width());
  EXPECT_EQ(c.Height(), b.Height());
  return c;
}

// Copies the three stored bytes in memory order into a TRGB. This lets the result compare directly
// with palette entries and with TRGB values built the same way.
TRGB pixel24(const TIEBitmap& b, int x, int y) {
  const std::uint8_t* p = b.Scanline(y) + 3 * x;
  return TRGB{p[0], p[1], p[2]};
}

// Byte 0 of each 24-bit pixel is blue and byte 2 is red, so the channels are written in reverse of
// the arguments.
TIEBitmap solid24(int w, int r, int g, int b) {
  TIEBitmap bm(w, 1, ie24RGB);
  for (int x = 0; x < w; ++x) {
    std::uint8_t* p = bm.Scanline(0) + 3 * x;
    p[0] = static_cast<std::uint8_t>(b), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(r);
  }
  return bm;
}

// Stores three 16-bit channels in r, g, b order, six bytes for the single pixel. Callers scale
// 8-bit values by 257, so 255 becomes 65535.
TIEBitmap solid48(int r, int g, int b) {
  TIEBitmap bm(1, 1, ie48RGB);
  const std::uint16_t v[3] = {static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(g),
                              static_cast<std::uint16_t>(b)};
  std::memcpy(bm.Scanline(0), v, 6);
  return bm;
}

}  // namespace

// Each row gives, for one current format, the targets in order of preference.
TEST(PreferredFormat, EveryRowInOrderThenHighest) {
  struct Row {
    TIEPixelFormat current;
    std::vector<TIEPixelFormat> order;
  };
  const Row rows[] = {
      {ie1g, {ie8g, ie16g, ie32f, ie24RGB}},
      {ie8p, {ie24RGB, ieCMYK, ie48RGB, ieCIELab}},
      {ie8g, {ie16g, ie32f, ie24RGB, ieCMYK, ie48RGB}},
      {ie16g, {ie32f, ie8g, ie48RGB, ie24RGB, ieCMYK}},
      {ie24RGB, {ieCMYK, ieCIELab, ie48RGB, ie8p, ie16g, ie8g}},
      {ie32f, {ie16g, ie8g, ie24RGB, ie48RGB, ieCIELab}},
      {ieCMYK, {ie24RGB, ie48RGB, ieCIELab, ie8g}},
      {ie48RGB, {ie24RGB, ieCMYK, ieCIELab, ie16g}},
      {ieCIELab, {ie24RGB, ieCMYK, ie48RGB, ie8g}},
      {ie32RGB, {ie24RGB, ieCMYK, ie48RGB, ie8g}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(IEPixelFormatName(row.current));
    // The full set includes the current format, which must win over everything else.
    TIEPixelFormatSet all{row.current};
    TIEPixelFormatSet others;  // real formats outside the row
    for (TIEPixelFormat f : kReal) {
      all.insert(f);
      // others holds every real format that is neither the current one nor in its row.
      if (f != row.current && std::find(row.order.begin(), row.order.end(), f) == row.order.end()) others.insert(f);
    }
    EXPECT_EQ(IEPreferredFormat(row.current, all), row.current);
    // Dropping the preferred members one by one walks the row; the rest never wins over them.
    for (std::size_t i = 0; i < row.order.size(); ++i) {
      TIEPixelFormatSet s = others;
      // Set i holds others plus row entries i onward, and row[i] must win. For ie1g at i = 2,
      // ie32f beats ie24RGB and the five formats outside the row.
      for (std::size_t j = i; j < row.order.size(); ++j) s.insert(row.order[j]);
      EXPECT_EQ(IEPreferredFormat(row.current, s), row.order[i]) << "from position " << i;
    }
    // With no row member present, the result falls back to the set's highest member.
    EXPECT_EQ(IEPreferredFormat(row.current, others), others.highest());
    EXPECT_EQ(IEPreferredFormat(row.current, TIEPixelFormatSet{ienull}), ienull);
    EXPECT_EQ(IEPreferredFormat(row.current, TIEPixelFormatSet{}), ienull);
  }
  // Neither ie8p nor ieCMYK is in the ie1g row, so the fallback applies and ieCMYK must rank above
  // ie8p and ienull.
  EXPECT_EQ(IEPreferredFormat(ie1g, {ie8p, ieCMYK, ienull}), ieCMYK);
  EXPECT_EQ(IEPreferredFormat(ienull, {ie8g, ie8p}), ie8g);
}

TEST(ConvertPixelFormat, FixedRulesToAndFrom24Bit) {
  for (int w : kWidths) {
    SCOPED_TRACE(w);
    // Gray to 24-bit and back.
    const std::uint8_t grays[] = {0, 1, 127, 128, 200, 254, 255};
    TIEBitmap g(w, 2, ie8g);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x) g.Scanline(y)[x] = grays[(x + y) % 7];
    const TIEBitmap g24 = converted(g, ie24RGB), g1 = converted(g, ie1g);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t v = grays[(x + y) % 7];
        EXPECT_EQ(pixel24(g24, x, y), (TRGB{v, v, v}));
        // The 1-bit threshold is 128: 127 gives a cleared bit and 128 a set one.
        EXPECT_EQ(g1.getBit(x, y), v >= 128);
      }

    // 1-bit to 24-bit and to gray.
    TIEBitmap bw(w, 2, ie1g);
    for (int x = 0; x < w; ++x) bw.setBit(x, 1, x % 3 == 0);
    // Row 0 is filled entirely with 0xFF, padding bits included, so every pixel in it must come
    // out white.
    std::memset(bw.Scanline(0), 0xFF, bw.rowBytes());
    const TIEBitmap bw24 = converted(bw, ie24RGB), bw8 = converted(bw, ie8g);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t v = x % 3 == 0 ? 255 : 0;
      EXPECT_EQ(pixel24(bw24, x, 0), (TRGB{255, 255, 255}));
      EXPECT_EQ(pixel24(bw24, x, 1), (TRGB{v, v, v}));
      EXPECT_EQ(bw8.Scanline(0)[x], 255);
      EXPECT_EQ(bw8.Scanline(1)[x], v);
    }

    // Palette to 24-bit: the entry's three bytes.
    TIEBitmap p(w, 1, ie8p);
    for (int i = 0; i < 256; ++i)
      p.Palette()[i] =
          TRGB{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
    // Multiplying by 37 spreads the indices over the palette; the cast wraps them modulo 256.
    for (int x = 0; x < w; ++x) p.Scanline(0)[x] = static_cast<std::uint8_t>(x * 37);
    const TIEBitmap p24 = converted(p, ie24RGB);
    for (int x = 0; x < w; ++x) EXPECT_EQ(pixel24(p24, x, 0), p.Palette()[p.Scanline(0)[x]]);
  }

  // 24-bit to gray: (21 R + 71 G + 8 B) div 100.
  struct {
    int r, g, b, gray;
  } const cases[] = {{255, 0, 0, 53},      {0, 255, 0, 181},     {0, 0, 255, 20}, {100, 150, 200, 143},
                     {255, 255, 255, 255}, {254, 255, 255, 254}, {0, 0, 0, 0},    {1, 2, 3, 1}};
  TIEBitmap c(33, 1, ie24RGB);
  // Thirty-three pixels cycle through the eight cases, so each case is met at several byte
  // offsets.
  for (int x = 0; x < 33; ++x) {
    const auto& k = cases[x % std::size(cases)];
    std::uint8_t* px = c.Scanline(0) + 3 * x;
    px[0] = static_cast<std::uint8_t>(k.b), px[1] = static_cast<std::uint8_t>(k.g),
    px[2] = static_cast<std::uint8_t>(k.r);
  }
  const TIEBitmap c8 = converted(c, ie8g), c1 = converted(c, ie1g);
  for (int x = 0; x < 33; ++x) {
    const int gray = cases[x % std::size(cases)].gray;
    EXPECT_EQ(c8.Scanline(0)[x], gray) << x;
    EXPECT_EQ(c1.getBit(x, 0), gray >= 128) << x;
  }
}

TEST(ConvertPixelFormat, LosslessRoundTrips) {
  struct {
    TIEPixelFormat from, via;
  } const trips[] = {
      {ie8g, ie24RGB}, {ie24RGB, ie48RGB}, {ie24RGB, ie32RGB}, {ie8g, ie16g},  {ie1g, ie8g},
      {ie1g, ie24RGB}, {ie8g, ie32f},      {ie16g, ie48RGB},   {ie16g, ie32f}, {ie8g, ie48RGB},
  };
  for (const auto& t : trips)
    for (int w : kWidths) {
      SCOPED_TRACE(std::string(IEPixelFormatName(t.from)) + " via " + IEPixelFormatName(t.via) + " width " +
                   std::to_string(w));
      // Each from format fits entirely into its via format. Converting back must therefore give an
      // equal bitmap, whatever the random contents.
      const TIEBitmap src = randomBitmap(w, 3, t.from, static_cast<unsigned>(w));
      const TIEBitmap back = converted(converted(src, t.via), t.from);
      EXPECT_TRUE(back == src);
    }
}

TEST(ConvertPixelFormat, PaletteWithFewColoursSurvives24Bit) {
  for (int w : kWidths) {
    TIEBitmap p(w, 4, ie8p);
    for (int i = 0; i < 256; ++i)
      p.Palette()[i] =
          TRGB{static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(99)};
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < w; ++x) p.Scanline(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 11) % 40);
    const TIEBitmap back = converted(converted(p, ie24RGB), ie8p);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(back.Palette()[back.Scanline(y)[x]], p.Palette()[p.Scanline(y)[x]]) << x << "," << y;
  }
}

TEST(ConvertPixelFormat, PaletteExactUpTo256ColoursThenFixedCube) {
  for (int colours : {256, 257}) {
    SCOPED_TRACE(colours);
    TIEBitmap c(colours, 2, ie24RGB);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < colours; ++x) {
        std::uint8_t* p = c.Scanline(y) + 3 * x;
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(x * 7),
        p[2] = static_cast<std::uint8_t>(x / 256 * 13 + 5);
      }
    const TIEBitmap p = converted(c, ie8p);
    // Two conversions of the same image must give equal bitmaps, palette included.
    EXPECT_TRUE(converted(c, ie8p) == p);  // deterministic
    const int diff = test::maxChannelDifference(p, c);
    if (colours == 256)
      EXPECT_EQ(diff, 0);
    else {
      EXPECT_GT(diff, 0);
      // 257 colours no longer fit into a palette built from the image, so a fixed colour cube is
      // used and the error is nonzero but bounded.
      EXPECT_LE(diff, 26);  // half a step of the coarsest cube axis
    }
  }
}

TEST(ConvertPixelFormat, CmykAndLabKnownValues) {
  struct {
    int r, g, b;
    int c, m, y, k;
    double l, a, bb;
  } const cases[] = {
      {255, 255, 255, 0, 0, 0, 0, 100.0, 0.0, 0.0},        {0, 0, 0, 0, 0, 0, 255, 0.0, 0.0, 0.0},
      {255, 0, 0, 0, 255, 255, 0, 53.24, 80.09, 67.20},    {0, 0, 255, 255, 255, 0, 0, 32.30, 79.19, -107.86},
      {128, 64, 0, 0, 128, 255, 127, 34.51, 23.97, 44.81},
  };
  for (const auto& k : cases)
    for (TIEPixelFormat from : {ie24RGB, ie48RGB}) {
      SCOPED_TRACE(std::to_string(k.r) + "," + std::to_string(k.g) + "," + std::to_string(k.b) + " from " +
                   IEPixelFormatName(from));
      // The 48-bit source holds the same colour at full 16-bit scale, so both paths must reach the
      // same CMYK and Lab values.
      const TIEBitmap src = from == ie24RGB ? solid24(7, k.r, k.g, k.b) : solid48(k.r * 257, k.g * 257, k.b * 257);
      const TIEBitmap cmyk = converted(src, ieCMYK), lab = converted(src, ieCIELab);
      const std::uint8_t* q = cmyk.Scanline(0);
      EXPECT_NEAR(q[0], k.c, 1);
      EXPECT_NEAR(q[1], k.m, 1);
      EXPECT_NEAR(q[2], k.y, 1);
      EXPECT_NEAR(q[3], k.k, 1);
      const std::uint8_t* l = lab.Scanline(0);
      // L is stored scaled to 0 .. 255, so L 100 becomes 255. a and b are signed bytes, hence the
      // clamp of the reference to -128 .. 127.
      EXPECT_NEAR(l[0], k.l * 255 / 100, 1);
      EXPECT_NEAR(static_cast<std::int8_t>(l[1]), std::clamp(k.a, -128.0, 127.0), 1);
      EXPECT_NEAR(static_cast<std::int8_t>(l[2]), std::clamp(k.bb, -128.0, 127.0), 1);
      // 8-bit Lab is coarse where a channel is near 0 in a saturated colour.
      for (const auto& [back, tol] : {std::pair{&cmyk, 1}, std::pair{&lab, 2}}) {
        // Converting the CMYK and Lab results back to 24-bit and to 48-bit must return the colour.
        // CMYK may differ by one level and Lab by two.
        EXPECT_LE(test::maxChannelDifference(converted(*back, ie24RGB), solid24(7, k.r, k.g, k.b)), tol);
        EXPECT_LE(test::maxChannelDifference(converted(*back, ie48RGB), solid24(1, k.r, k.g, k.b)), tol);
      }
    }
}

TEST(ConvertPixelFormat, CmykAndLabRoundTripsStayClose) {
  const TIEBitmap src = randomBitmap(33, 9, ie24RGB, 7);
  // CMYK round trips from random colours move no channel by more than one level.
  EXPECT_LE(test::maxChannelDifference(converted(converted(src, ieCMYK), ie24RGB), src), 1);
  // RGB -> Lab -> RGB can move a near-zero channel of a saturated colour by a lot (the 8-bit a
  // and b steps), but Lab -> RGB -> Lab must come back within a step.
  const TIEBitmap lab = converted(src, ieCIELab);
  // Starting from Lab values that the converter itself produced, a trip through RGB must return
  // within one step on each channel.
  const TIEBitmap again = converted(converted(lab, ie24RGB), ieCIELab);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const std::uint8_t* p = lab.Scanline(y) + 3 * x;
      const std::uint8_t* q = again.Scanline(y) + 3 * x;
      EXPECT_NEAR(p[0], q[0], 1) << x << "," << y;
      EXPECT_NEAR(static_cast<std::int8_t>(p[1]), static_cast<std::int8_t>(q[1]), 1) << x << "," << y;
      EXPECT_NEAR(static_cast<std::int8_t>(p[2]), static_cast<std::int8_t>(q[2]), 1) << x << "," << y;
    }
}

// Every pair of real formats converts, and the image survives the trip as far as the target
// can hold it.
TEST(ConvertPixelFormat, EveryPairKeepsTheImage) {
  // makeTestImage's colours fit into ie8p, so the palette target can hold the image exactly.
  const TIEBitmap base = test::makeTestImage(13, 7);  // fewer than 256 colours
  for (TIEPixelFormat from : kReal) {
    const TIEBitmap src = converted(base, from);
    // ref is what the from format actually kept, so only losses caused by the to format are
    // measured.
    const TIEBitmap ref = converted(src, ie24RGB);
    for (TIEPixelFormat to : kReal) {
      SCOPED_TRACE(std::string(IEPixelFormatName(from)) + " -> " + IEPixelFormatName(to));
      const TIEBitmap back = converted(converted(src, to), ie24RGB);
      for (int y = 0; y < ref.Height(); ++y)
        for (int x = 0; x < ref.Width(); ++x) {
          const TRGB r = pixel24(ref, x, y), b = pixel24(back, x, y);
          // The gray targets are checked against IEGray of the reference colour.
          const int gray = IEGray(r.r, r.g, r.b);
          if (to == ie1g) {
            // Near the threshold the 16-bit paths may round the gray value the other way.
            if (gray <= 126 || gray >= 129) {
              EXPECT_EQ(b.r, gray >= 128 ? 255 : 0) << x << "," << y;
            }
            EXPECT_TRUE(b.r == b.g && b.g == b.b);
          } else if (to == ie8g || to == ie16g || to == ie32f) {
            EXPECT_NEAR(b.r, gray, 1) << x << "," << y;
            EXPECT_TRUE(b.r == b.g && b.g == b.b);
          } else {
            // Lab may move a channel by up to 6 and CMYK by 1. Every other colour target, the
            // palette included, must give the colour back exactly.
            const int tol = to == ieCIELab ? 6 : to == ieCMYK ? 1 : 0;
            EXPECT_NEAR(b.r, r.r, tol) << x << "," << y;
            EXPECT_NEAR(b.g, r.g, tol) << x << "," << y;
            EXPECT_NEAR(b.b, r.b, tol) << x << "," << y;
          }
        }
    }
  }
}

TEST(ConvertPixelFormat, AlphaChannelIsKept) {
  for (TIEPixelFormat from : {ie24RGB, ie8g, ie48RGB, ie1g})
    for (TIEPixelFormat to : kReal) {
      SCOPED_TRACE(std::string(IEPixelFormatName(from)) + " -> " + IEPixelFormatName(to));
      // Each source format gets the same random alpha. Every target must keep an alpha channel
      // equal to the source's.
      TIEBitmap src = converted(test::makeTestImage(13, 5), from);
      addRandomAlpha(src, 3);
      const TIEBitmap out = converted(src, to);
      ASSERT_TRUE(out.HasAlphaChannel());
      EXPECT_TRUE(*out.AlphaChannelOrNull() == *src.AlphaChannelOrNull());
    }
}

TEST(ConvertPixelFormat, FloatGrayIsClamped) {
  const float values[] = {
      -0.5f, 0.0f, 0.5f, 1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  // 0.5 becomes 128, since 127.5 rounds up. NaN becomes 0, infinity 255, and values below 0 or
  // above 1 are clamped.
  const int expected[] = {0, 0, 128, 255, 255, 0, 255};
  TIEBitmap f(7, 1, ie32f);
  std::memcpy(f.Scanline(0), values, sizeof values);
  const TIEBitmap g = converted(f, ie8g), c = converted(f, ie24RGB);
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(g.Scanline(0)[x], expected[x]) << x;
    // Byte 3x + 1 is the middle channel of a 24-bit pixel, and it must match the 8-bit gray value.
    EXPECT_EQ(c.Scanline(0)[3 * x + 1], expected[x]) << x;
  }
}

TEST(ConvertPixelFormat, SameFormatAndEmptyAreNoOps) {
  TIEBitmap p = randomBitmap(5, 3, ie8p, 1);
  // A changed palette entry shows that converting to the same format keeps the palette as it was.
  p.Palette()[3] = TRGB{1, 2, 3};
  const TIEBitmap before = p.copy();
  IEConvertPixelFormat(p, ie8p);
  EXPECT_TRUE(p == before);
  TIEBitmap empty;
  // Converting an empty bitmap must leave it empty.
  IEConvertPixelFormat(empty, ie24RGB);
  EXPECT_TRUE(empty.empty());
}
