// Print placement: the device rectangle, filter choice, gamma, strips and the page miniature.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/print/PrintPlacement.h"

using namespace pictaro;

namespace {

// What a printer would have been asked to draw.
class RecordingCanvas : public TIEPrintCanvas {
 public:
  struct Stretched {
    TIEBitmap bitmap;
    TIEDeviceRect rect;
  };
  struct Strip {
    TIEBitmap bitmap;
    int x, y;
  };
  std::vector<Stretched> stretched;
  std::vector<Strip> strips;
  std::vector<std::array<int, 4>> outlines;

  void drawBitmapStretched(const TIEBitmap& bitmap, const TIEDeviceRect& rect) override {
    stretched.push_back({bitmap.copy(), rect});
  }
  void drawBitmap(const TIEBitmap& bitmap, int x, int y) override { strips.push_back({bitmap.copy(), x, y}); }
  void invertDashedRectangle(int x1, int y1, int x2, int y2) override { outlines.push_back({x1, y1, x2, y2}); }
  bool nothing() const { return stretched.empty() && strips.empty() && outlines.empty(); }

  // The strips stacked back into one image; checks that they tile from the first one down.
  TIEBitmap stacked() const {
    int h = 0;
    for (const Strip& s : strips) h += s.bitmap.Height();
    TIEBitmap out(strips.at(0).bitmap.Width(), h, ie24RGB);
    int y = 0;
    for (const Strip& s : strips) {
      EXPECT_EQ(s.bitmap.PixelFormat(), ie24RGB);
      EXPECT_EQ(s.x, strips[0].x);
      EXPECT_EQ(s.y, strips[0].y + y);
      out.copyRect(s.bitmap, 0, 0, s.bitmap.Width(), s.bitmap.Height(), 0, y);
      y += s.bitmap.Height();
    }
    return out;
  }
};

// The 8 x 11 inch printable area of a 600-dpi page.
const TIEPrintPage kPage = IEPrintPageOf(4800, 6600, 600, 600);

TIEPrintParams centred(TIESize mode) {
  TIEPrintParams p;
  p.MarginLeft = p.MarginTop = p.MarginRight = p.MarginBottom = 1;
  p.HorizontalPos = iehpCENTER;
  p.VerticalPos = ievpCENTER;
  p.SizeMode = mode;
  return p;
}

TIEBitmap uniform(int w, int h, TRGB c) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(b.Scanline(y) + 3 * x, &c, 3);
  return b;
}

TRGB pixel(const TIEBitmap& b, int x, int y) {
  TRGB c;
  std::memcpy(&c, b.Scanline(y) + 3 * x, 3);
  return c;
}

// Large pictures made quickly: each row is a shifted copy of one pattern.
TIEBitmap diagonalStripes(int w, int h) {
  std::vector<std::uint8_t> pattern(static_cast<std::size_t>(w + 256) * 3);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 / 5);
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    std::memcpy(b.Scanline(y), pattern.data() + (y % 256) * 3, static_cast<std::size_t>(w) * 3);
  return b;
}

const TRGB kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{0, 0, 255};

}  // namespace

TEST(PrintPlacement, ExamplesOnAnEightByElevenInchPage) {
  struct Case {
    const char* name;
    int w, h;
    TIEImageResolution dpi;
    TIEPrintParams params;
    TIEDeviceRect rect;
    bool filter;
  };
  TIEPrintParams fitted = centred(iesSPECIFIEDSIZE);
  fitted.SpecWidth = 6, fitted.SpecHeight = 4;
  TIEPrintParams odd = centred(static_cast<TIESize>(7));
  TIEPrintParams nowhere = centred(iesNORMAL);
  nowhere.HorizontalPos = static_cast<TIEHorizontalPos>(9);
  nowhere.VerticalPos = static_cast<TIEVerticalPos>(9);
  TIEPrintParams rightBottom = centred(iesNORMAL);
  rightBottom.HorizontalPos = iehpRIGHT, rightBottom.VerticalPos = ievpBOTTOM;
  TIEPrintParams stretch = centred(iesFITTOPAGESTRETCH);
  TIEPrintParams negative = centred(iesNORMAL);
  negative.HorizontalPos = iehpLEFT, negative.VerticalPos = ievpTOP;
  negative.MarginLeft = -1, negative.MarginTop = -0.5;
  const Case cases[] = {
      {"no resolution: one pixel a dot, centred", 600, 300, {0, 0}, centred(iesNORMAL), {2100, 3150, 600, 300}, false},
      {"resolution 1 is unknown too", 600, 300, {1, 1}, centred(iesNORMAL), {2100, 3150, 600, 300}, false},
      {"300 dpi prints 2 x 1 inches", 600, 300, {300, 300}, centred(iesNORMAL), {1800, 3000, 1200, 600}, false},
      {"fit to page enlarges", 600, 300, {0, 0}, centred(iesFITTOPAGE), {600, 2400, 3600, 1800}, false},
      {"400 / 600 inches are 399 dots", 600, 400, {0, 0}, centred(iesNORMAL), {2100, 3100, 600, 399}, false},
      {"a reduction takes the filter", 6000, 4000, {0, 0}, fitted, {600, 2100, 3600, 2400}, true},
      {"stretch fills the area", 600, 300, {0, 0}, stretch, {600, 600, 3600, 5400}, false},
      {"right and bottom", 600, 300, {300, 300}, rightBottom, {3000, 5400, 1200, 600}, false},
      // Width 0 of 600 counts as a reduction, but an empty rectangle draws nothing anyway.
      {"unknown size mode draws nothing", 600, 300, {0, 0}, odd, {600 + 1800, 600 + 2700, 0, 0}, true},
      {"unknown positions are 0", 600, 300, {0, 0}, nowhere, {0, 0, 600, 300}, false},
      {"negative margins are not clipped", 600, 300, {0, 0}, negative, {-600, -300, 600, 300}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIEPrintPlacement p = IEPlaceImage(kPage, c.params, c.w, c.h, c.dpi, rfFastLinear);
    EXPECT_EQ(p.rect, c.rect);
    EXPECT_EQ(p.useFilter, c.filter);
  }
  // Without a reduction filter nothing is filtered.
  EXPECT_FALSE(IEPlaceImage(kPage, fitted, 6000, 4000, {}, rfNone).useFilter);
}

TEST(PrintPlacement, NothingIsDrawnWithoutAResolutionOrAnArea) {
  const TIEBitmap image = test::makeTestImage(60, 30);
  TIEPrintParams squeezed = centred(iesFITTOPAGE);
  squeezed.MarginLeft = squeezed.MarginRight = 4;  // available width 0
  TIEPrintParams crossed = centred(iesFITTOPAGESTRETCH);
  crossed.MarginTop = crossed.MarginBottom = 6;  // available height -1
  TIEPrintParams specified = centred(iesSPECIFIEDSIZE);
  specified.SpecWidth = 1e300, specified.SpecHeight = 1;  // no 32-bit size
  struct Case {
    const char* name;
    TIEPrintPage page;
    TIEPrintParams params;
  };
  const Case cases[] = {
      {"printer without resolution", IEPrintPageOf(4800, 6600, 0, 600), centred(iesFITTOPAGE)},
      {"fit with no available width", kPage, squeezed},
      {"stretch into a negative height", kPage, crossed},
      {"a size beyond 32 bits", kPage, specified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    EXPECT_TRUE(IEPrintImage(canvas, c.page, c.params, image, {}).rect.empty());
    EXPECT_TRUE(canvas.nothing());
  }
  RecordingCanvas canvas;
  IEPrintImage(canvas, kPage, centred(iesFITTOPAGE), TIEBitmap(), {});
  EXPECT_TRUE(canvas.nothing());
}

TEST(PrintGamma, TableValues) {
  EXPECT_EQ(IEPrintGammaTable(2)[64], 128);
  EXPECT_EQ(IEPrintGammaTable(2)[128], 181);
  EXPECT_EQ(IEPrintGammaTable(0.5)[128], 64);
  const auto one = IEPrintGammaTable(1);
  for (int j = 0; j < 256; ++j) ASSERT_EQ(one[j], j);
  // 255 * (j / 255)^(1 / 2.2) at j = 1 is 20.54...; at j = 0 the base stays 0.
  EXPECT_EQ(IEPrintGammaTable(2.2)[1], 21);
  EXPECT_EQ(IEPrintGammaTable(2.2)[0], 0);
  EXPECT_EQ(IEPrintGammaTable(-1)[0], 255);  // 0 to a negative power: infinite, limited
}

// Gamma applies on the filter path for values other than 1 and at most 0, on the stretch path
// for values other than 1 and 0; 24-bit images only.
TEST(PrintGamma, WhichDrawingsAreCorrected) {
  const TIEBitmap image = uniform(600, 300, TRGB{64, 128, 200});
  TIEPrintParams reduced = centred(iesSPECIFIEDSIZE);
  reduced.SpecWidth = 0.5, reduced.SpecHeight = 0.25;  // 300 x 150 dots: filtered
  const TIEPrintParams normal = centred(iesNORMAL);    // 600 x 300 dots: stretched
  struct Case {
    double gamma;
    bool filtered;
    TRGB expected;
  };
  const Case cases[] = {
      {2, true, TRGB{128, 181, 226}}, {2, false, TRGB{128, 181, 226}}, {0.5, false, TRGB{16, 64, 157}},
      {1, true, TRGB{64, 128, 200}},  {1, false, TRGB{64, 128, 200}},  {0, true, TRGB{64, 128, 200}},
      {0, false, TRGB{64, 128, 200}}, {-1, true, TRGB{64, 128, 200}},  {-1, false, TRGB{255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << (c.filtered ? " filtered" : " stretched"));
    TIEPrintParams p = c.filtered ? reduced : normal;
    p.GammaValue = c.gamma;
    RecordingCanvas canvas;
    const TIEPrintPlacement placed = IEPrintImage(canvas, kPage, p, image, {});
    ASSERT_EQ(placed.useFilter, c.filtered);
    const TIEBitmap& drawn = c.filtered ? canvas.strips.at(0).bitmap : canvas.stretched.at(0).bitmap;
    EXPECT_EQ(pixel(drawn, 7, 5), c.expected);
  }
  // A gray image on the stretch path is not 24-bit: left alone.
  TIEBitmap gray = image.copy();
  IEConvertPixelFormat(gray, ie8g);
  TIEPrintParams p = normal;
  p.GammaValue = 2;
  RecordingCanvas canvas;
  IEPrintImage(canvas, kPage, p, gray, {});
  EXPECT_TRUE(canvas.stretched.at(0).bitmap == gray);
}

TEST(PrintImage, StretchPathHandsOverTheImageItself) {
  const TIEBitmap image = test::makeTestImage(600, 300);
  RecordingCanvas canvas;
  IEPrintImage(canvas, kPage, centred(iesFITTOPAGE), image, {});
  ASSERT_EQ(canvas.stretched.size(), 1u);
  EXPECT_TRUE(canvas.strips.empty());
  EXPECT_EQ(canvas.stretched[0].rect, (TIEDeviceRect{600, 2400, 3600, 1800}));
  EXPECT_TRUE(canvas.stretched[0].bitmap == image);
  // Formats a device bitmap cannot hold go as 24-bit.
  TIEBitmap cmyk = image.copy();
  IEConvertPixelFormat(cmyk, ieCMYK);
  RecordingCanvas c2;
  IEPrintImage(c2, kPage, centred(iesFITTOPAGE), cmyk, {});
  EXPECT_EQ(c2.stretched.at(0).bitmap.PixelFormat(), ie24RGB);
}

TEST(PrintImage, ReductionDrawsTheFilteredImage) {
  const TIEBitmap image = diagonalStripes(1300, 900);
  TIEPrintParams p = centred(iesSPECIFIEDSIZE);
  p.SpecWidth = 2, p.SpecHeight = 1;  // 1200 x 600 dots from (1800, 3000)
  RecordingCanvas canvas;
  IEPrintImage(canvas, kPage, p, image, {}, rfMitchell);
  ASSERT_EQ(canvas.strips.size(), 1u);  // 600 rows of 3,600 bytes fit in one strip
  EXPECT_TRUE(canvas.stretched.empty());
  EXPECT_EQ((std::pair{canvas.strips[0].x, canvas.strips[0].y}), (std::pair{1800, 3000}));
  TIEBitmap expected;
  ResampleTo(image, expected, 1200, 600, rfMitchell);
  EXPECT_TRUE(canvas.strips[0].bitmap == expected);
  // Without a reduction filter the device stretches the image.
  RecordingCanvas plain;
  IEPrintImage(plain, kPage, p, image, {}, rfNone);
  EXPECT_TRUE(plain.strips.empty());
  ASSERT_EQ(plain.stretched.size(), 1u);
  EXPECT_EQ(plain.stretched[0].rect, (TIEDeviceRect{1800, 3000, 1200, 600}));
}

TEST(PrintImage, StripsStayWithinTheByteLimit) {
  EXPECT_EQ(IEPrintStripRows(3600), 41943040 / 10800);
  EXPECT_EQ(IEPrintStripRows(14'000'000), 1);  // one row is more than 40 MiB: still one row
  // The real limit: a 4096-dot-wide working image takes 3413 rows a strip.
  {
    TIEPrintParams p;
    p.SizeMode = iesSPECIFIEDSIZE;
    p.SpecWidth = 8, p.SpecHeight = 3500.0 / 512;
    const TIEBitmap image = test::makeTestImage(4100, 10);
    RecordingCanvas canvas;
    IEPrintImage(canvas, IEPrintPageOf(4096, 4096, 512, 512), p, image, {});
    ASSERT_EQ(canvas.strips.size(), 2u);
    EXPECT_EQ(canvas.strips[0].bitmap.Height(), 3413);
    EXPECT_EQ(canvas.strips[1].bitmap.Height(), 87);
    EXPECT_LE(canvas.strips[0].bitmap.byteCount(), kIEPrintStripBytes);
  }
  // Smaller limits split a small image the same way; in every format the strips are 24-bit.
  TIEPrintParams p;
  p.SizeMode = iesSPECIFIEDSIZE;
  p.SpecWidth = 0.5, p.SpecHeight = 0.25;  // 64 x 32 dots at 128 dpi
  const TIEPrintPage page = IEPrintPageOf(1024, 1024, 128, 128);
  struct Case {
    TIEPixelFormat format;
    std::size_t limit;
    std::vector<int> heights;
  };
  const Case cases[] = {
      {ie24RGB, 7 * 192, {7, 7, 7, 7, 4}},  // rows of 64 pixels take 192 bytes
      {ie24RGB, 100, std::vector<int>(32, 1)},
      {ie1g, 16 * 192 - 1, {15, 15, 2}},
      {ie8g, 32 * 192, {32}},
      {ie48RGB, 31 * 192, {31, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << IEPixelFormatName(c.format) << " limit " << c.limit);
    TIEBitmap image = test::makeTestImage(101, 61);
    IEConvertPixelFormat(image, c.format);
    RecordingCanvas canvas;
    const TIEPrintPlacement placed = IEPrintImage(canvas, page, p, image, {}, rfFastLinear, c.limit);
    ASSERT_TRUE(placed.useFilter);
    std::vector<int> heights;
    for (const auto& s : canvas.strips) heights.push_back(s.bitmap.Height());
    EXPECT_EQ(heights, c.heights);
    // 1-bit and 24-bit images go through the filter, others through a plain stretch.
    TIEBitmap work;
    ResampleTo(image, work, 64, 32, (c.format == ie1g || c.format == ie24RGB) ? rfFastLinear : rfNone);
    IEConvertPixelFormat(work, ie24RGB);
    EXPECT_TRUE(canvas.stacked() == work);
  }
}

TEST(BitmapCanvas, StretchTakesThePixelUnderEachCentreAndClips) {
  TIEBitmap target = uniform(6, 4, kWhite);
  TIEBitmap src(2, 1, ie24RGB);
  std::memcpy(src.Scanline(0), "\x00\x00\xff\xff\x00\x00", 6);  // red, blue
  TIEBitmapCanvas canvas(target);
  canvas.drawBitmapStretched(src, {-1, 1, 6, 2});  // columns -1 .. 4, the first one off the bitmap
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const TRGB want = (y == 0 || y == 3 || x == 5) ? kWhite : (x < 2 ? kRed : TRGB{255, 0, 0});
      EXPECT_EQ(pixel(target, x, y), want);
    }
  canvas.drawBitmap(uniform(3, 3, kBlack), 4, -1);  // clipped on the right and the top
  EXPECT_EQ(pixel(target, 5, 0), kBlack);
  EXPECT_EQ(pixel(target, 4, 1), kBlack);
  EXPECT_EQ(pixel(target, 3, 1), (TRGB{255, 0, 0}));
  EXPECT_EQ(pixel(target, 5, 2), kWhite);
}

TEST(BitmapCanvas, DashedOutlineInvertsFourOnFourOff) {
  TIEBitmap target = uniform(14, 5, kWhite);
  TIEBitmapCanvas canvas(target);
  canvas.invertDashedRectangle(1, 1, 12, 4);  // pixels 1 .. 11 x 1 .. 3
  const char* want[] = {
      "..............",  //
      ".####....###..",  // n = 0 .. 10 along the top
      "...........#..",  // n = 11 down the right edge; n = 23 up the left edge is off
      "....####......",  // n = 12 right edge, then 13 .. 22 along the bottom from the right
      "..............",
  };
  for (int y = 0; y < 5; ++y) {
    std::string row;
    for (int x = 0; x < 14; ++x) row += pixel(target, x, y) == kBlack ? '#' : '.';
    EXPECT_EQ(row, want[y]) << "row " << y;
  }
  canvas.invertDashedRectangle(12, 4, 1, 1);  // corners in any order: inverts it back
  EXPECT_TRUE(target == uniform(14, 5, kWhite));
  canvas.invertDashedRectangle(-5, -5, 100, 100);  // off the bitmap: nothing, no crash
  EXPECT_TRUE(target == uniform(14, 5, kWhite));
}

TEST(PreviewPrint, MiniatureOfAPage) {
  const TIEBitmap image = uniform(600, 300, kRed);
  TIEBitmap target;
  const TIEPrinterPage printer{4800, 6600, 600, 600};
  TIEPrintParams p = centred(iesNORMAL);
  const TIEPrintPage page = IEPreviewPrintImage(target, 301, 408, printer, p, image, {300, 300});
  EXPECT_EQ((std::pair{target.Width(), target.Height()}), (std::pair{293, 403}));
  EXPECT_EQ(target.PixelFormat(), ie24RGB);
  EXPECT_EQ((std::pair{page.dpix, page.dpiy}), (std::pair{36, 36}));
  EXPECT_DOUBLE_EQ(page.PageWidth, 293.0 / 36);
  // The image, 2 x 1 inches at 36 dpi, placed as on the printer, reduced through the filter.
  const TIEPrintPlacement placed = IEPlaceImage(page, p, 600, 300, {300, 300});
  EXPECT_EQ(placed.rect, (TIEDeviceRect{110, 183, 72, 36}));
  EXPECT_TRUE(placed.useFilter);
  // The margin outline from (36, 36) to (trunc(293 - 36), trunc(403 - 36)), right and bottom
  // exclusive, dashed; everything else white or the image.
  EXPECT_EQ(pixel(target, 36, 36), kBlack);
  EXPECT_EQ(pixel(target, 40, 36), kWhite);
  EXPECT_EQ(pixel(target, 256, 39), kWhite);  // n = 223 down the right edge
  EXPECT_EQ(pixel(target, 256, 40), kBlack);  // n = 224
  EXPECT_EQ(pixel(target, 257, 40), kWhite);
  EXPECT_EQ(pixel(target, 35, 36), kWhite);
  for (int y = 0; y < 403; ++y)
    for (int x = 0; x < 293; ++x) {
      const bool inside = x >= 110 && x < 182 && y >= 183 && y < 219;
      const TRGB c = pixel(target, x, y);
      if (inside) {
        ASSERT_EQ(c, kRed) << x << "," << y;
      } else if (!(c == kWhite || c == kBlack)) {
        FAIL() << x << "," << y;
      }
    }
}

TEST(PreviewPrint, NegativeMarginsAndOddSizes) {
  const TIEBitmap image = uniform(2400, 1200, kRed);
  const TIEPrinterPage printer{4800, 6600, 600, 600};
  TIEPrintParams p;  // left, top, no resolution: one pixel a printer dot, 4 x 2 inches
  p.MarginLeft = -1, p.MarginTop = -0.5;
  TIEBitmap target;
  IEPreviewPrintImage(target, 301, 408, printer, p, image, {});
  // Placed at (-36, -18) in the miniature, 144 x 72 of its pixels as on paper: the visible part
  // is red, unclipped by the placement.
  EXPECT_EQ(pixel(target, 0, 0), kRed);
  EXPECT_EQ(pixel(target, 107, 53), kRed);
  EXPECT_EQ(pixel(target, 108, 5), kWhite);
  EXPECT_EQ(pixel(target, 5, 54), kWhite);

  TIEBitmap untouched = uniform(3, 3, kBlack);
  IEPreviewPrintImage(untouched, 5, 408, printer, p, image, {});  // no room: left alone
  EXPECT_TRUE(untouched == uniform(3, 3, kBlack));
  IEPreviewPrintImage(untouched, 301, 408, printer, p, TIEBitmap(), {});  // no image
  EXPECT_TRUE(untouched == uniform(3, 3, kBlack));
  // A printer without resolution: a white page only.
  IEPreviewPrintImage(untouched, 301, 408, TIEPrinterPage{4800, 6600, 0, 600}, p, image, {});
  EXPECT_TRUE(untouched == uniform(293, 403, kWhite));
}
