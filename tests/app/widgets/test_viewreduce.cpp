// The image view's fast reduction: exact sizes, flat stays flat, close to the engine's triangle
// filter on smooth and noisy pictures, no aliasing on the finest pattern, alpha and the other
// pixel formats.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "imaging/PixelConvert.h"
#include "imaging/ops/Resample.h"
#include "widgets/QImageBridge.h"
#include "widgets/ViewReduce.h"

namespace pictaro {
namespace {

// Mean and largest difference over all bytes of the pixels (and of the alpha channels).
struct Difference {
  double mean = 0;
  int max = 0;
};

Difference compare(const TIEBitmap& a, const TIEBitmap& b) {
  EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  Difference d;
  std::int64_t total = 0, count = 0;
  const auto add = [&](const TIEBitmap& x, const TIEBitmap& y) {
    const std::size_t n = static_cast<std::size_t>(x.Width()) * x.BitsPerPixel() / 8;
    for (int r = 0; r < x.Height(); ++r)
      for (std::size_t i = 0; i < n; ++i) {
        const int diff = std::abs(x.Scanline(r)[i] - y.Scanline(r)[i]);
        total += diff, ++count, d.max = std::max(d.max, diff);
      }
  };
  add(a, b);
  if (a.HasAlphaChannel() && b.HasAlphaChannel()) add(*a.AlphaChannelOrNull(), *b.AlphaChannelOrNull());
  d.mean = count ? double(total) / count : 0;
  return d;
}

TIEBitmap triangle(const TIEBitmap& source, int w, int h) {
  TIEBitmap out;
  ResampleTo(source, out, w, h, rfTriangle);
  return out;
}

// Colour gradients running different ways, with a gradient alpha when asked.
TIEBitmap gradient(int w, int h, bool alpha = false) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
      p[2] = static_cast<std::uint8_t>((x + y) * 255 / (w + h - 2));
    }
  if (alpha)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.AlphaChannel().Scanline(y)[x] = static_cast<std::uint8_t>(255 - y * 255 / (h - 1));
  return b;
}

TIEBitmap noise(int w, int h) {
  TIEBitmap b(w, h, ie24RGB);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < 3 * w; ++i) b.Scanline(y)[i] = static_cast<std::uint8_t>(random());
  return b;
}

TEST(ViewReduce, ResultHasExactlyTheAskedSize) {
  struct Case {
    int W, H, w, h;
  };
  for (const Case c : {Case{7, 5, 3, 2}, Case{7, 5, 1, 1}, Case{4000, 3, 550, 1}, Case{3, 4000, 1, 412},
                       Case{1000, 1000, 1, 1}, Case{1001, 999, 13, 7}, Case{640, 480, 600, 470}}) {
    const TIEBitmap r = IEReduceForView(gradient(c.W, c.H), c.w, c.h);
    EXPECT_EQ(r.Width(), c.w) << c.W << "x" << c.H;
    EXPECT_EQ(r.Height(), c.h) << c.W << "x" << c.H;
    EXPECT_EQ(r.PixelFormat(), ie24RGB);
  }
  EXPECT_TRUE(IEReduceForView(TIEBitmap(), 3, 2).empty());
  EXPECT_TRUE(IEReduceForView(gradient(7, 5), 0, 2).empty());
}

TEST(ViewReduce, FlatImageStaysExactlyFlat) {
  // 1003 x 757 to 50 x 37: blocks of 10 x 10 with remainder blocks at the right and bottom.
  for (const TIEPixelFormat f : {ie24RGB, ie8g, ie32RGB, ieCMYK}) {
    TIEBitmap flat(1003, 757, f);
    const int bytes = flat.BitsPerPixel() / 8;
    for (int y = 0; y < flat.Height(); ++y)
      for (int x = 0; x < flat.Width() * bytes; ++x)
        flat.Scanline(y)[x] = static_cast<std::uint8_t>(37 + 61 * (x % bytes));
    for (int y = 0; y < flat.Height(); ++y) std::fill_n(flat.AlphaChannel().Scanline(y), flat.Width(), 201);
    const TIEBitmap r = IEReduceForView(flat, 50, 37);
    ASSERT_EQ(r.PixelFormat(), f);
    ASSERT_TRUE(r.HasAlphaChannel());
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        for (int c = 0; c < bytes; ++c)
          ASSERT_EQ(r.Scanline(y)[x * bytes + c], 37 + 61 * c) << f << " " << x << "," << y;
        ASSERT_EQ(r.AlphaChannelOrNull()->Scanline(y)[x], 201);
      }
  }
}

TEST(ViewReduce, CloseToTheTriangleFilter) {
  // The photo-sized case at a fifth of the size, a factor of 4 (blocks of 2), one below 4 (no
  // blocks: the same weights, rounded to 16 bits between the passes) and a huge one. Bounds from measurement: the noise
  // differs by a fraction of what is left of it after the reduction.
  struct Case {
    int W, H, w, h;
    double meanGradient, meanNoise;
    int maxGradient, maxNoise;
  };
  for (const Case c : {Case{800, 600, 110, 82, 0.25, 2.0, 2, 14}, Case{800, 600, 199, 149, 0.25, 3.0, 2, 18},
                       Case{800, 600, 390, 290, 0.01, 0.01, 1, 1}, Case{777, 555, 7, 5, 1.1, 0.25, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " to " << c.w << "x" << c.h);
    const TIEBitmap smooth = gradient(c.W, c.H, true);
    const Difference g = compare(IEReduceForView(smooth, c.w, c.h), triangle(smooth, c.w, c.h));
    EXPECT_LE(g.mean, c.meanGradient);
    EXPECT_LE(g.max, c.maxGradient);
    const TIEBitmap grain = noise(c.W, c.H);
    const Difference n = compare(IEReduceForView(grain, c.w, c.h), triangle(grain, c.w, c.h));
    EXPECT_LE(n.mean, c.meanNoise);
    EXPECT_LE(n.max, c.maxNoise);
  }
}

TEST(ViewReduce, FinestStripesTurnGrayNotAliased) {
  TIEBitmap stripes(1001, 700, ie8g);
  for (int y = 0; y < stripes.Height(); ++y)
    for (int x = 0; x < stripes.Width(); ++x) stripes.Scanline(y)[x] = (x + y) % 2 ? 255 : 0;
  const TIEBitmap r = IEReduceForView(stripes, 37, 26);
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) ASSERT_NEAR(r.Scanline(y)[x], 128, 1) << x << "," << y;
}

TEST(ViewReduce, OtherFormatsGoThroughAByteFormat) {
  // The 1-bit and palette forms of the gradient are dithered, which is noise to the filters.
  struct Case {
    TIEPixelFormat format, result;
    int maxDifference;
  };
  for (const Case c : {Case{ie1g, ie8g, 40}, Case{ie16g, ie8g, 4}, Case{ie8p, ie24RGB, 12}, Case{ie48RGB, ie24RGB, 4},
                       Case{ieCIELab, ie24RGB, 4}, Case{ie32f, ie24RGB, 4}}) {
    TIEBitmap source = gradient(301, 203, true);
    IEConvertPixelFormat(source, c.format);
    TIEBitmap reference = source.copy();
    IEConvertPixelFormat(reference, c.result);
    reference = triangle(reference, 29, 19);
    const TIEBitmap r = IEReduceForView(source, 29, 19);
    ASSERT_EQ(r.PixelFormat(), c.result) << c.format;
    ASSERT_TRUE(r.HasAlphaChannel()) << c.format;
    const Difference d = compare(r, reference);
    EXPECT_LE(d.max, c.maxDifference) << c.format;
  }
}

TEST(ViewReduce, ViewImageIsTheReductionInThePaintersFormat) {
  // The last two are large enough for the image's own memory mapping.
  struct Case {
    TIEPixelFormat format;
    bool alpha;
    QImage::Format expected;
    int W, H, w, h;
  };
  for (const Case c : {Case{ie24RGB, false, QImage::Format_RGB32, 203, 101, 23, 11},
                       Case{ie24RGB, true, QImage::Format_ARGB32_Premultiplied, 203, 101, 23, 11},
                       Case{ie8g, true, QImage::Format_ARGB32_Premultiplied, 203, 101, 23, 11},
                       Case{ie24RGB, false, QImage::Format_RGB32, 1301, 1001, 1201, 901},
                       Case{ie24RGB, true, QImage::Format_ARGB32_Premultiplied, 1301, 1001, 1201, 901}}) {
    TIEBitmap source = gradient(c.W, c.H, c.alpha);
    IEConvertPixelFormat(source, c.format);
    const QImage shown = IEReducedViewImage(source, c.w, c.h);
    ASSERT_EQ(shown.format(), c.expected);
    EXPECT_EQ(shown, IEBitmapToQImage(IEReduceForView(source, c.w, c.h)).convertToFormat(c.expected))
        << c.format << " " << c.w;
    const QImage copy = shown;  // shared, then released in either order
  }
  EXPECT_TRUE(IEReducedViewImage(TIEBitmap(), 3, 2).isNull());
}

}  // namespace
}  // namespace pictaro
