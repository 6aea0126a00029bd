// Colour-mode conversions and red-eye removal: values, formats, selections and undo.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/RedEye.h"

using namespace pictaro;
using test::pixel;
using test::ProcFixture;
using test::RGB;
using test::rowOf;
using test::setPixel;
using test::uniform;

namespace {

// Rows of a 1-bit image as '1' (white) and '0'.
std::vector<std::string> bitRows(const TIEBitmap& b) {
  // One string per row, '1' where the bit is set, so whole dither patterns compare as text.
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string s;
    for (int x = 0; x < b.Width(); ++x) s += b.getBit(x, y) ? '1' : '0';
    rows.push_back(s);
  }
  return rows;
}

}  // namespace

// ---- Gray ----------------------------------------------------------------------------------

TEST(ConvertToGray, GrayValuesAndSelection) {
  // Each colour gets its own column; gray is the value ConvertToGray must write to all three
  // channels.
  const struct {
    RGB in;
    int gray;
  } cases[] = {{{255, 0, 0}, 53},      {{0, 255, 0}, 181},     {{0, 0, 255}, 20},
               {{100, 150, 200}, 143}, {{255, 255, 255}, 255}, {{254, 255, 255}, 254}};
  std::vector<RGB> colours;
  for (const auto& c : cases) colours.push_back(c.in);
  ProcFixture f(rowOf(colours));
  ConvertToGray(f.proc);
  ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].in);
    EXPECT_EQ(pixel(f.view.Bitmap, static_cast<int>(i), 1), (RGB{cases[i].gray, cases[i].gray, cases[i].gray}));
  }
  // One undo entry named after the operation and one view update per conversion.
  EXPECT_EQ(f.proc.UndoCaption(0), "ConvertToGray");
  EXPECT_EQ(f.view.UpdateCount, 1);

  // A rectangle: only it turns gray, the image stays 24-bit.
  ProcFixture g(test::makeTestImage(13, 11));
  const TIEBitmap before = g.view.Bitmap.copy();
  g.view.SelectRect(2, 3, 9, 7);
  ConvertToGray(g.proc);
  ASSERT_EQ(g.view.Bitmap.PixelFormat(), ie24RGB);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) {
      const RGB o = pixel(before, x, y);
      const int v = IEGray(o.r, o.g, o.b);
      // The selection rectangle covers columns 2..8 and rows 3..6: its right and bottom bounds are
      // excluded.
      const bool in = x >= 2 && x < 9 && y >= 3 && y < 7;
      ASSERT_EQ(pixel(g.view.Bitmap, x, y), (in ? RGB{v, v, v} : o)) << x << "," << y;
    }
}

// ---- 24-bit --------------------------------------------------------------------------------

TEST(ConvertTo24Bit, OnlyOneBitImagesChange) {
  // 24-bit, 8-bit gray and palette images are returned as they are, with no undo entry, no view
  // update and no progress events.
  for (TIEPixelFormat format : {ie24RGB, ie8g, ie8p}) {
    SCOPED_TRACE(IEPixelFormatName(format));
    ProcFixture f(test::makeTestImage(7, 5, format));
    const TIEBitmap before = f.view.Bitmap.copy();
    int events = 0;
    f.proc.OnProgress = [&](TImageProc&, int) { ++events; };
    ConvertTo24Bit(f.proc);
    EXPECT_EQ(f.view.Bitmap, before);
    EXPECT_EQ(f.proc.UndoCount(), 0);
    EXPECT_EQ(f.view.UpdateCount, 0);
    EXPECT_EQ(events, 0);
  }

  // Set bits at opposite corners must become white (255) and every other pixel black, and undo
  // restores the 1-bit image exactly.
  TIEBitmap bw(9, 3, ie1g);
  bw.setBit(0, 0, true);
  bw.setBit(8, 2, true);
  ProcFixture f(bw.copy());
  ConvertTo24Bit(f.proc);
  ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      const int v = bw.getBit(x, y) ? 255 : 0;
      ASSERT_EQ(pixel(f.view.Bitmap, x, y), (RGB{v, v, v})) << x << "," << y;
    }
  EXPECT_EQ(f.proc.UndoCaption(0), "ConvertTo24Bit");
  f.proc.Undo();
  EXPECT_EQ(f.view.Bitmap, bw);
}

// ---- Black and white -----------------------------------------------------------------------

TEST(ConvertToBWThreshold, ThresholdsAndCaption) {
  // Their gray values, by ConvertToGray's expectations, are 255, 254, 143, 53 and 0.
  const std::vector<RGB> colours = {{255, 255, 255}, {254, 255, 255}, {100, 150, 200}, {255, 0, 0}, {0, 0, 0}};
  const struct {
    int threshold;
    std::string white;  // per colour
  } cases[] = {{0, "11111"}, {255, "10000"}, {130, "11100"}, {143, "11100"}, {144, "11000"}, {-5, "11111"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
    ProcFixture f(rowOf(colours));
    f.view.SelectRect(0, 0, 1, 1);  // whole-image operation: the selection plays no part
    ConvertToBWThreshold(f.proc, c.threshold);
    ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie1g);
    EXPECT_EQ(bitRows(f.view.Bitmap), (std::vector<std::string>{c.white, c.white}));
    EXPECT_EQ(f.proc.UndoCaption(0), "ConvertToBWThreshold " + std::to_string(c.threshold));
    EXPECT_EQ(f.view.UpdateCount, 1);
  }
  // Other formats go through 24-bit first.
  ProcFixture g(test::makeTestImage(7, 5, ie8g));
  const TIEBitmap gray = g.view.Bitmap.copy();
  ConvertToBWThreshold(g.proc, 100);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(g.view.Bitmap.getBit(x, y), gray.Scanline(y)[x] >= 100);
}

// Each pixel is compared with an 8 x 8 ordered matrix, indexed [x % 8][y % 8], and is white only
// when the level w is strictly greater. The matrix holds 0..63 once each, so w 64 gives all white,
// w 0 all black, w 32 exactly 32 white per block and w 62 only entries 62 and 63 black.
TEST(ConvertToBWOrdered, DitherBlocks) {
  const int kPattern[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
      {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
  };
  const struct {
    RGB colour;
    int w;  // the level compared with the matrix
  } cases[] = {{{128, 128, 128}, 32}, {{250, 250, 250}, 62}, {{251, 251, 251}, 64}, {{0, 0, 0}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colour);
    // 19 x 13: blocks cut off at the right and bottom edges.
    ProcFixture f(uniform(19, 13, c.colour));
    ConvertToBWOrdered(f.proc);
    ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie1g);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 19; ++x) ASSERT_EQ(f.view.Bitmap.getBit(x, y), c.w > kPattern[x % 8][y % 8]) << x << "," << y;
    EXPECT_EQ(f.proc.UndoCaption(0), "ConvertToBWOrdered");
  }
  // Half of each block for mid gray, with (0, 0) white and (1, 0) black; two black pixels for 250.
  ProcFixture mid(uniform(8, 8, {128, 128, 128}));
  ConvertToBWOrdered(mid.proc);
  int white = 0;
  for (const std::string& row : bitRows(mid.view.Bitmap))
    white += static_cast<int>(std::count(row.begin(), row.end(), '1'));
  EXPECT_EQ(white, 32);
  // kPattern[0][0] is 0, below 32, and kPattern[1][0] is 48, above it.
  EXPECT_TRUE(mid.view.Bitmap.getBit(0, 0));
  EXPECT_FALSE(mid.view.Bitmap.getBit(1, 0));
  ProcFixture light(uniform(8, 8, {250, 250, 250}));
  ConvertToBWOrdered(light.proc);
  std::vector<std::pair<int, int>> black;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (!light.view.Bitmap.getBit(x, y)) black.emplace_back(x, y);
  EXPECT_EQ(black, (std::vector<std::pair<int, int>>{{7, 0}, {3, 4}}));  // matrix values 63 and 62
}

// Each pixel's quantisation error is spread to neighbours not yet visited, with alternate rows
// scanned in opposite directions.
TEST(ConvertToBW_FloydSteinberg, SerpentineErrorDiffusion) {
  // Mid gray: white first (floor(128.5) = 128), then black.
  ProcFixture mid(uniform(7, 4, {128, 128, 128}));
  ConvertToBW_FloydSteinberg(mid.proc);
  ASSERT_EQ(mid.view.Bitmap.PixelFormat(), ie1g);
  EXPECT_TRUE(mid.view.Bitmap.getBit(0, 0));
  EXPECT_FALSE(mid.view.Bitmap.getBit(1, 0));
  EXPECT_EQ(mid.proc.UndoCaption(0), "ConvertToBW_FloyedSteinberg");

  // Gray 100 shows the scan direction: the second row runs right to left (left to right it
  // would be 0101010).
  ProcFixture dark(uniform(7, 4, {100, 100, 100}));
  ConvertToBW_FloydSteinberg(dark.proc);
  EXPECT_EQ(bitRows(dark.view.Bitmap), (std::vector<std::string>{"0100100", "1001001", "0101010", "1010010"}));

  // Pure black and pure white leave no error to spread, so every row stays all 0 or all 1.
  for (RGB c : {RGB{0, 0, 0}, RGB{255, 255, 255}}) {
    SCOPED_TRACE(testing::Message() << c);
    ProcFixture f(uniform(17, 9, c));
    ConvertToBW_FloydSteinberg(f.proc);
    for (const std::string& row : bitRows(f.view.Bitmap)) EXPECT_EQ(row, std::string(17, c.r ? '1' : '0'));
  }

  // The share of white follows the gray level.
  for (int level : {32, 64, 192}) {
    SCOPED_TRACE(testing::Message() << "gray " << level);
    // Over 4096 pixels the white share must be within 1 percent of level / 255, about 1028 white
    // pixels for gray 64.
    ProcFixture f(uniform(64, 64, {level, level, level}));
    ConvertToBW_FloydSteinberg(f.proc);
    int white = 0;
    for (const std::string& row : bitRows(f.view.Bitmap))
      white += static_cast<int>(std::count(row.begin(), row.end(), '1'));
    EXPECT_NEAR(white / 4096.0, level / 255.0, 0.01);
  }
}

// Conversion to black and white covers the whole image despite the elliptical selection: width
// stays 11 and the format becomes 1-bit, while the alpha value written at (3, 2) must survive.
TEST(BlackAndWhite, SelectionIgnoredAlphaKept) {
  ProcFixture f(test::makeTestImage(11, 6));
  f.view.Bitmap.AlphaChannel().Scanline(2)[3] = 9;
  f.view.SelectEllipse(0, 0, 4, 4);
  ConvertToBWOrdered(f.proc);
  EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie1g);
  EXPECT_EQ(f.view.Bitmap.Width(), 11);
  ASSERT_TRUE(f.view.Bitmap.HasAlphaChannel());
  EXPECT_EQ(f.view.Bitmap.AlphaChannelOrNull()->Scanline(2)[3], 9);
  // Undo brings back the colour image.
  f.proc.Undo();
  EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
}

// ---- Negative ------------------------------------------------------------------------------

TEST(Negative, EveryFormat) {
  // Each format is inverted in place and keeps its format; applying Negative twice must restore
  // the original exactly.
  const TIEPixelFormat direct[] = {ie1g, ie8g, ie16g, ie24RGB, ie48RGB, ie32RGB};
  for (TIEPixelFormat format : direct) {
    SCOPED_TRACE(IEPixelFormatName(format));
    const TIEBitmap original = test::noiseImage(format, 13, 5, false);
    ProcFixture f(original.copy());
    Negative(f.proc);
    const TIEBitmap& b = f.view.Bitmap;
    ASSERT_EQ(b.PixelFormat(), format);
    EXPECT_EQ(f.proc.UndoCaption(0), "Negative");
    for (int y = 0; y < 5; ++y) {
      const std::uint8_t* s = original.Scanline(y);
      const std::uint8_t* d = b.Scanline(y);
      if (format == ie1g) {
        for (int x = 0; x < 13; ++x) ASSERT_NE(b.getBit(x, y), original.getBit(x, y));
        // Width 13 fills one byte and five bits of the next; the low three bits of the second byte
        // lie past column 12 and must not change.
        EXPECT_EQ(d[1] & 0x07, s[1] & 0x07);  // row padding untouched
      } else if (format == ie32RGB) {
        // The fourth byte of each 32-bit pixel is kept; the other three are complemented.
        for (int i = 0; i < 13 * 4; ++i) ASSERT_EQ(d[i], i % 4 == 3 ? s[i] : 255 - s[i]) << i;
      } else {
        // 255 - v per byte is also 65535 - v per 16-bit sample.
        for (int i = 0; i < 13 * b.BitsPerPixel() / 8; ++i) ASSERT_EQ(d[i], 255 - s[i]) << i;
      }
    }
    Negative(f.proc);
    EXPECT_EQ(f.view.Bitmap, original);
  }

  // A palette image keeps its indices, and each of its 256 palette entries is complemented
  // instead.
  TIEBitmap pal = test::noiseImage(ie8p, 7, 3, false);
  ProcFixture p(pal.copy());
  Negative(p.proc);
  ASSERT_EQ(p.view.Bitmap.PixelFormat(), ie8p);
  EXPECT_EQ(std::memcmp(p.view.Bitmap.Scanline(2), pal.Scanline(2), 7), 0);  // indices stay
  for (int i = 0; i < 256; ++i) {
    const TRGB a = pal.Palette()[i], b = p.view.Bitmap.Palette()[i];
    ASSERT_EQ((TRGB{b.b, b.g, b.r}), (TRGB{std::uint8_t(255 - a.b), std::uint8_t(255 - a.g), std::uint8_t(255 - a.r)}));
  }
  Negative(p.proc);
  EXPECT_EQ(p.view.Bitmap, pal);

  // Float samples are inverted as 1 - v, so 0.25 becomes 0.75 exactly; only row 1 is filled and
  // checked.
  TIEBitmap f32(5, 2, ie32f);
  const float values[] = {0.0f, 1.0f, 0.25f, 0.75f, 0.1f};
  for (int x = 0; x < 5; ++x) std::memcpy(f32.Scanline(1) + 4 * x, &values[x], 4);
  ProcFixture g(std::move(f32));
  Negative(g.proc);
  for (int x = 0; x < 5; ++x) {
    float v;
    std::memcpy(&v, g.view.Bitmap.Scanline(1) + 4 * x, 4);
    EXPECT_EQ(v, 1.0f - values[x]);
  }

  // CMYK and CIE Lab are inverted as colours.
  for (TIEPixelFormat format : {ieCMYK, ieCIELab}) {
    SCOPED_TRACE(IEPixelFormatName(format));
    TIEBitmap image = rowOf({{255, 0, 0}, {0, 0, 0}, {40, 200, 90}});
    IEConvertPixelFormat(image, format);
    ProcFixture c(std::move(image));
    Negative(c.proc);
    ASSERT_EQ(c.view.Bitmap.PixelFormat(), format);
    TIEBitmap back = c.view.Bitmap.copy();
    IEConvertPixelFormat(back, ie24RGB);
    // After converting back to RGB, red must give cyan and black white, within 3 levels for the
    // conversions' rounding.
    EXPECT_EQ(test::maxChannelDifference(back, rowOf({{0, 255, 255}, {255, 255, 255}, {215, 55, 165}})) <= 3, true);
  }
}

// With an ellipse selected, a 1-bit image stays 1-bit and a bit flips exactly where the mask is
// set.
TEST(Negative, OneBitCircleStaysOneBit) {
  const TIEBitmap original = test::noiseImage(ie1g, 21, 17, false);
  ProcFixture f(original.copy());
  f.view.SelectEllipse(3, 2, 17, 16);
  Negative(f.proc);
  ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie1g);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 21; ++x)
      ASSERT_EQ(f.view.Bitmap.getBit(x, y), original.getBit(x, y) != f.view.Mask.GetPixel(x, y)) << x << "," << y;
  // The box's corners lie outside the circle.
  EXPECT_FALSE(f.view.Mask.GetPixel(3, 2));
}

// Unselected pixels sharing an index with selected ones must keep their colour, so the palette
// cannot just be inverted; the image becomes 24-bit and only columns 0..2 are inverted.
TEST(Negative, PaletteImageWithASelectionInvertsOnlyTheSelection) {
  TIEBitmap pal(6, 3, ie8p);
  // TRGB fields are blue, green, red, so entry 0 is red 30, green 20, blue 10.
  pal.Palette()[0] = TRGB{10, 20, 30};
  pal.Palette()[1] = TRGB{200, 100, 50};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) pal.Scanline(y)[x] = static_cast<std::uint8_t>(x % 2);
  ProcFixture f(std::move(pal));
  f.view.SelectRect(0, 0, 3, 3);
  Negative(f.proc);
  ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      const RGB c = x % 2 ? RGB{50, 100, 200} : RGB{30, 20, 10};
      const RGB want = x < 3 ? RGB{255 - c.r, 255 - c.g, 255 - c.b} : c;
      EXPECT_EQ(pixel(f.view.Bitmap, x, y), want) << x << "," << y;
    }
}

// ---- Channels ------------------------------------------------------------------------------

TEST(GetRGBChannelAll, SplitsWithoutUndo) {
  // Splitting writes three new 24-bit gray images, one per channel, sized like the shown image;
  // the shown image, undo list and view stay untouched, and progress reaches 100 exactly once.
  ProcFixture f(test::makeTestImage(9, 7));
  const TIEBitmap before = f.view.Bitmap.copy();
  int finished = 0;
  f.proc.OnProgress = [&](TImageProc&, int percent) { finished += percent == 100; };
  // red starts as a 3 x 3 gray image with an alpha channel, to show that the output is replaced in
  // size, format and alpha.
  TIEBitmap red(3, 3, ie8g), green, blue;
  red.AlphaChannel();
  GetRGBChannelAll(f.proc, red, green, blue);
  EXPECT_EQ(f.view.Bitmap, before);
  EXPECT_EQ(f.proc.UndoCount(), 0);
  EXPECT_EQ(f.view.UpdateCount, 0);
  EXPECT_EQ(finished, 1);
  for (const TIEBitmap* b : {&red, &green, &blue}) {
    ASSERT_EQ(b->PixelFormat(), ie24RGB);
    ASSERT_EQ(b->Width(), 9);
    ASSERT_EQ(b->Height(), 7);
  }
  EXPECT_FALSE(red.HasAlphaChannel());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const RGB o = pixel(before, x, y);
      ASSERT_EQ(pixel(red, x, y), (RGB{o.r, o.r, o.r}));
      ASSERT_EQ(pixel(green, x, y), (RGB{o.g, o.g, o.g}));
      ASSERT_EQ(pixel(blue, x, y), (RGB{o.b, o.b, o.b}));
    }

  // A 1-bit image: the shown image becomes 24-bit, the three outputs are the same.
  TIEBitmap bw = test::noiseImage(ie1g, 10, 3, false);
  // A 1-bit source is first converted to 24-bit in the view, without an undo entry or update, and
  // each output then equals that converted image.
  ProcFixture g(bw.copy());
  GetRGBChannelAll(g.proc, red, green, blue);
  ASSERT_EQ(g.view.Bitmap.PixelFormat(), ie24RGB);
  EXPECT_EQ(g.proc.UndoCount(), 0);
  EXPECT_EQ(g.view.UpdateCount, 0);
  EXPECT_EQ(red, g.view.Bitmap);
  EXPECT_EQ(green, red);
  EXPECT_EQ(blue, red);
  EXPECT_EQ(pixel(red, 4, 1), (bw.getBit(4, 1) ? RGB{255, 255, 255} : RGB{0, 0, 0}));

  // No image: nothing.
  ProcFixture none{TIEBitmap()};
  // With no image the outputs are left as they were, so this 8-bit gray bitmap keeps its format.
  TIEBitmap untouched(2, 2, ie8g);
  GetRGBChannelAll(none.proc, untouched, green, blue);
  EXPECT_EQ(untouched.PixelFormat(), ie8g);
}

// ---- Red eyes ------------------------------------------------------------------------------

TEST(RemoveRedEyes, RuleExamples) {
  // Traced through the rule of the next test: for (200, 40, 40), s = 80 and b / g = 1 give k = 1
  // and redness 2.5; t = max(1.775 - 2.125, 0) = 0, so red becomes 0, green 40 * 3/4 = 30, blue 40
  // / 2 = 20. For (255, 0, 0), s is raised to 1 and g below 2 makes q = 0, so k is held at 0.5 and
  // the pixel turns black. (100, 80, 60) has redness 0.62 and stays.
  const struct {
    RGB in, out;
  } cases[] = {
      {{200, 40, 40}, {0, 30, 20}},
      {{150, 100, 50}, {148, 100, 50}},
      {{230, 120, 110}, {150, 110, 91}},
      {{180, 60, 50}, {29, 47, 29}},
      {{255, 1, 255}, {42, 1, 148}},
      {{255, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{100, 80, 60}, {100, 80, 60}},
      {{120, 90, 80}, {120, 90, 80}},
      {{255, 255, 255}, {255, 255, 255}},
      {{0, 200, 255}, {0, 200, 255}},
  };
  std::vector<RGB> colours;
  for (const auto& c : cases) colours.push_back(c.in);
  ProcFixture f(rowOf(colours));
  // Set to 5 so both runs' entries fit under the limit; the test expects a count of 2 after the
  // second run.
  f.proc.UndoLimit = 5;
  std::vector<int> progress;
  f.proc.OnProgress = [&](TImageProc&, int percent) { progress.push_back(percent); };
  RemoveRedEyes(f.proc);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].in);
    EXPECT_EQ(pixel(f.view.Bitmap, static_cast<int>(i), 0), cases[i].out);
    EXPECT_EQ(pixel(f.view.Bitmap, static_cast<int>(i), 1), cases[i].out);
  }
  EXPECT_EQ(progress, (std::vector<int>{50, 100, 100}));  // each row, then the finish
  EXPECT_EQ(f.proc.UndoCaption(0), "RemoveRedEyes");
  RemoveRedEyes(f.proc);
  EXPECT_EQ(f.proc.UndoCount(), 2);
}

// The table that settles most pixels without floating point must agree with the plain rule for
// every colour there is.
TEST(RemoveRedEyes, EveryColourFollowsTheRule) {
  // The bitmap holds each 24-bit colour once, at x = c % 4096, y = c / 4096, and removeRedEyes
  // works on it directly, without the processor or undo.
  TIEBitmap all(4096, 4096, ie24RGB);
  for (int y = 0; y < 4096; ++y)
    for (int x = 0; x < 4096; ++x) {
      const int c = y * 4096 + x;
      setPixel(all, x, y, {c >> 16, (c >> 8) & 255, c & 255});
    }
  removeRedEyes(all);
  int wrong = 0;
  // Stops after five mismatches so a broken table does not flood the log with millions of
  // failures.
  for (int c = 0; c < (1 << 24) && wrong < 5; ++c) {
    const int r = c >> 16, g = (c >> 8) & 255, b = c & 255;
    // g + b is raised to at least 1, so a pure red or black pixel never divides by zero.
    int s = g + b;
    if (s < 1) s = 1;
    // The blue-to-green ratio weights redness: with green below 2 the ratio is replaced by blue
    // itself, and its square root is held between 0.5 and 1.5.
    const double q = g >= 2 ? double(b) / g : b;
    const double k = std::max(std::min(std::sqrt(q), 1.5), 0.5);
    const double redness = double(r) / s * k;
    RGB want{r, g, b};
    // Above 0.7 the correction grows with redness: t starts at 1 and reaches 0 at redness 2.033,
    // so v = t^2 lies in [0, 1); red is scaled by v, green loses at most a quarter and blue at
    // most a half.
    if (redness > 0.7) {
      const double t = std::max(1.775 - (0.75 * redness + 0.25), 0.0), v = t * t;
      want = {int(std::nearbyint(r * v)), int(std::nearbyint(g * (1 - (1 - v) / 4))),
              int(std::nearbyint(b * (1 - (1 - v) / 2)))};
    }
    const RGB got = pixel(all, c % 4096, c / 4096);
    if (got != want) {
      ++wrong;
      ADD_FAILURE() << RGB{r, g, b} << " gave " << got << ", expected " << want;
    }
  }
}

// Two separate ellipses form one mask; only masked pixels change, and (14, 5) lies in neither.
TEST(RemoveRedEyes, OnlyInsideTheCircles) {
  TIEBitmap image = uniform(30, 12, {200, 40, 40});
  ProcFixture f(std::move(image));
  f.view.SelectEllipse(0, 0, 10, 10);
  f.view.SelectEllipse(18, 1, 28, 11);
  RemoveRedEyes(f.proc);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(pixel(f.view.Bitmap, x, y), (f.view.Mask.GetPixel(x, y) ? RGB{0, 30, 20} : RGB{200, 40, 40}))
          << x << "," << y;
  EXPECT_EQ(pixel(f.view.Bitmap, 14, 5), (RGB{200, 40, 40}));  // between the circles
}

// The palette image becomes 24-bit as a whole, while the correction applies only inside the
// rectangle of columns 0..3.
TEST(RemoveRedEyes, PaletteImageBecomesColourEverywhere) {
  TIEBitmap pal(8, 4, ie8p);
  pal.Palette()[1] = TRGB{40, 40, 200};  // stored blue, green, red
  for (int x = 0; x < 8; ++x) pal.Scanline(3)[x] = 1;
  ProcFixture f(std::move(pal));
  f.view.SelectRect(0, 0, 4, 4);
  RemoveRedEyes(f.proc);
  ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  EXPECT_EQ(pixel(f.view.Bitmap, 1, 3), (RGB{0, 30, 20}));    // selected
  EXPECT_EQ(pixel(f.view.Bitmap, 6, 3), (RGB{200, 40, 40}));  // converted only
  EXPECT_EQ(pixel(f.view.Bitmap, 6, 0), (RGB{0, 0, 0}));
}
