// Tone adjustments: histogram equalisation and brightness / contrast / saturation.

#include <gtest/gtest.h>

#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/Tone.h"

using namespace pictaro;
using test::pixel;
using test::ProcFixture;
using test::RGB;
using test::setPixel;
using test::uniform;

namespace {

// Rows given as colour lists.
TIEBitmap imageOf(const std::vector<std::vector<RGB>>& rows) {
  TIEBitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), ie24RGB);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) setPixel(b, static_cast<int>(x), static_cast<int>(y), rows[y][x]);
  return b;
}

std::vector<std::vector<RGB>> rowsOf(const TIEBitmap& b) {
  std::vector<std::vector<RGB>> rows(static_cast<std::size_t>(b.Height()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) rows[static_cast<std::size_t>(y)].push_back(pixel(b, x, y));
  return rows;
}

const RGB kGray50{50, 50, 50}, kGray100{100, 100, 100};

}  // namespace

// ---- Brightness, contrast, saturation ------------------------------------------------------

TEST(AdjustBrightnessContrastSaturation, Examples) {
  const struct {
    RGB in;
    int brightness, contrast, saturation;
    RGB out;
  } cases[] = {
      {{100, 150, 200}, 50, 0, 0, {149, 224, 255}},
      {{100, 150, 200}, -100, 0, 0, {1, 1, 1}},
      {{255, 255, 255}, -50, 0, 0, {128, 128, 128}},
      {{0, 0, 0}, 50, 0, 0, {0, 0, 0}},
      {{100, 150, 200}, 0, 50, 0, {71, 142, 212}},
      {{100, 150, 200}, 0, -50, 0, {121, 156, 191}},
      {{100, 150, 200}, 0, 100, 0, {0, 0, 255}},
      {{100, 150, 200}, 0, 0, 50, {75, 150, 225}},
      {{100, 150, 200}, 0, 0, -100, {150, 150, 150}},
      {{100, 150, 200}, 512, 0, 0, {255, 255, 255}},
      {{1, 1, 1}, 512, 0, 0, {1, 1, 1}},  // the gain works around value 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " b " << c.brightness << " c " << c.contrast << " s " << c.saturation);
    ProcFixture f(uniform(3, 2, c.in));
    AdjustBrightnessContrastSaturation(f.proc, c.brightness, c.contrast, c.saturation);
    EXPECT_EQ(pixel(f.view.Bitmap, 2, 1), c.out);
    EXPECT_EQ(f.proc.UndoCaption(0), "AdjustBrightnessContrastSaturation");
  }
}

TEST(AdjustBrightnessContrastSaturation, NeutralSettingsAndFixedPoint) {
  const TIEBitmap original = test::makeTestImage(13, 11);
  ProcFixture f(original.copy());
  AdjustBrightnessContrastSaturation(f.proc, 0, 0, 0);
  EXPECT_EQ(f.view.Bitmap, original);

  // 170 stays 170 under every contrast, with and without a saturation change.
  for (int contrast = -100; contrast <= 100; contrast += 5) {
    SCOPED_TRACE(testing::Message() << "contrast " << contrast);
    for (int saturation : {0, 40}) {
      ProcFixture g(uniform(2, 2, {170, 170, 170}));
      AdjustBrightnessContrastSaturation(g.proc, 0, contrast, saturation);
      EXPECT_EQ(pixel(g.view.Bitmap, 1, 1), (RGB{170, 170, 170}));
    }
  }
}

TEST(AdjustBrightnessContrastSaturation, ExtremeArgumentsStayInRange) {
  // The program keeps its arguments in range; the operation must still not misbehave outside it.
  for (int v : {INT32_MIN, -1000, 300, 100000, INT32_MAX}) {
    SCOPED_TRACE(v);
    ProcFixture f(test::makeTestImage(5, 4));
    AdjustBrightnessContrastSaturation(f.proc, v, v, v);
    EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  }
}

// ---- Equalisation --------------------------------------------------------------------------

TEST(HistAutoEqualize, Examples) {
  const RGB W{255, 255, 255}, K{0, 0, 0}, A{226, 226, 226};
  const struct {
    const char* name;
    std::vector<std::vector<RGB>> in, out;
  } cases[] = {
      {"uniform", std::vector(3, std::vector<RGB>(5, RGB{10, 90, 200})),
       std::vector(3, std::vector<RGB>(5, RGB{10, 90, 200}))},
      // Level 50 takes 0 .. 127 and level 100 127 .. 255.
      {"two halves", std::vector(4, std::vector<RGB>{kGray50, kGray50, kGray100, kGray100}),
       std::vector(4, std::vector<RGB>{kGray50, {66, 66, 66}, {127, 127, 127}, {127, 127, 127}})},
      // The dark centre's neighbourhood lies above its range 0 .. 28: the range's top.
      {"dark centre", {{W, W, W}, {W, K, W}, {W, W, W}}, {{A, A, A}, {A, {28, 28, 28}, A}, {A, A, A}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcFixture f(imageOf(c.in));
    HistAutoEqualize(f.proc);
    EXPECT_EQ(rowsOf(f.view.Bitmap), c.out);
    EXPECT_EQ(f.proc.UndoCaption(0), "HistAutoEqualize");
  }
}

TEST(HistAutoEqualize, CollapsedRangeLooksUpEachChannel) {
  // 512 pixels: one pixel of a level is too few to open a range, so its channels are looked up
  // one by one: red 255 in the range table of level 200 (which spans 0 .. 255) gives 255 again,
  // the zero channels 0. Its neighbours take the neighbourhood average.
  TIEBitmap image = uniform(32, 16, {200, 200, 200});
  setPixel(image, 7, 5, {255, 0, 0});
  ProcFixture f(std::move(image));
  HistAutoEqualize(f.proc);
  EXPECT_EQ(pixel(f.view.Bitmap, 7, 5), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(f.view.Bitmap, 6, 5), (RGB{206, 177, 177}));
  EXPECT_EQ(pixel(f.view.Bitmap, 7, 4), (RGB{206, 177, 177}));
  EXPECT_EQ(pixel(f.view.Bitmap, 0, 0), (RGB{200, 200, 200}));
}

// ---- Selections ----------------------------------------------------------------------------

TEST(Tone, RectangleSelectionOnly) {
  // The two-halves example embedded in a larger picture: with the rectangle selected the
  // histogram and the neighbourhoods come from the rectangle alone, so it gives the same result.
  TIEBitmap image = test::makeTestImage(11, 9);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) setPixel(image, 3 + x, 2 + y, x < 2 ? kGray50 : kGray100);
  const TIEBitmap before = image.copy();
  ProcFixture f(std::move(image));
  f.view.SelectRect(3, 2, 7, 6);
  HistAutoEqualize(f.proc);
  const RGB expectedRow[] = {kGray50, {66, 66, 66}, {127, 127, 127}, {127, 127, 127}};
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 11; ++x) {
      const bool in = x >= 3 && x < 7 && y >= 2 && y < 6;
      ASSERT_EQ(pixel(f.view.Bitmap, x, y), in ? expectedRow[x - 3] : pixel(before, x, y)) << x << "," << y;
    }

  ProcFixture g(test::makeTestImage(11, 9));
  g.view.SelectEllipse(1, 1, 10, 8);
  AdjustBrightnessContrastSaturation(g.proc, 40, 30, 0);
  ProcFixture whole(test::makeTestImage(11, 9));
  AdjustBrightnessContrastSaturation(whole.proc, 40, 30, 0);
  const TIEBitmap original = test::makeTestImage(11, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 11; ++x)
      ASSERT_EQ(pixel(g.view.Bitmap, x, y),
                g.view.Mask.GetPixel(x, y) ? pixel(whole.view.Bitmap, x, y) : pixel(original, x, y))
          << x << "," << y;
}

TEST(Tone, OtherFormatsBecomeColourAndUndoRestores) {
  const TIEBitmap gray = test::makeTestImage(9, 6, ie8g);
  ProcFixture f(gray.copy());
  AdjustBrightnessContrastSaturation(f.proc, 20, 0, 0);
  EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  f.proc.Undo();
  EXPECT_EQ(f.view.Bitmap, gray);
}
