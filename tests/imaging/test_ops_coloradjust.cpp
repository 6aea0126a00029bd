// Colour adjustments of the preview dialog's pages: exact values, no-op cases, formats left alone.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/ColorAdjust.h"

using namespace pictaro;

namespace {

// Plain-int colour for comparisons, so cases are written red, green, blue while the bitmap stores
// blue, green, red; the defaulted == compares all three fields.
struct RGB {
  int r, g, b;
  friend bool operator==(const RGB&, const RGB&) = default;
};

// Google Test finds this overload by argument-dependent lookup and uses it to print an RGB in
// failure messages.
void PrintTo(const RGB& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// One row holding the given colours.
TIEBitmap row(const std::vector<RGB>& colours) {
  // Each colour becomes one pixel of a one-row bitmap, written as blue, green, red bytes, the
  // order at() reads back.
  TIEBitmap b(static_cast<int>(colours.size()), 1, ie24RGB);
  std::uint8_t* p = b.Scanline(0);
  for (const RGB& c : colours) {
    *p++ = static_cast<std::uint8_t>(c.b);
    *p++ = static_cast<std::uint8_t>(c.g);
    *p++ = static_cast<std::uint8_t>(c.r);
  }
  return b;
}

RGB at(const TIEBitmap& b, int x, int y = 0) {
  const std::uint8_t* p = b.Scanline(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

// Runs an operation on a one-pixel bitmap holding the input and returns the result, so each case
// tests one colour in isolation.
RGB apply(const std::function<void(TIEBitmap&)>& op, RGB in) {
  TIEBitmap b = row({in});
  op(b);
  return at(b, 0);
}

TRGB trgb(int r, int g, int b) {
  // TRGB lists its fields blue, green, red, so the arguments are reversed here to let callers
  // write red first.
  return TRGB{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r)};
}

TRGB gray(int v) { return trgb(v, v, v); }

// Pseudo-random bytes, the same on every run.
TIEBitmap noisy(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  // A fixed seed and a linear congruential step give the same bytes on every run; each byte is the
  // top eight bits of the 32-bit state, which vary more than the low ones.
  std::uint32_t s = 12345;
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i) {
      s = s * 1664525u + 1013904223u;
      b.Scanline(y)[i] = static_cast<std::uint8_t>(s >> 24);
    }
  return b;
}

// One table row: a label for SCOPED_TRACE, the operation with its parameters already bound, and
// the one-pixel input and expected output.
struct Case {
  const char* name;
  std::function<void(TIEBitmap&)> op;
  RGB in, out;
};

// EXPECT_EQ keeps going after a failure, so one run reports every wrong case, each labelled by its
// name.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apply(c.op, c.in), c.out);
  }
}

}  // namespace

// The positive cases fit scaling each channel's distance from its mean by 1 + Q / 10: Q 50 turns
// 138 - 128 = 10 into 60, giving 188, and turns 100 - 128 = -28 into -168, limited to 0; Q 100
// turns 1 into 11, giving 139. With INT_MAX the result must still be limited to 0 and 255, and a
// channel equal to its mean stays put.
TEST(ColorAdjust, ContrastAroundTheMean) {
  auto contrast = [](int q, int mR, int mG, int mB) { return [=](TIEBitmap& b) { ContrastRGB(b, q, mR, mG, mB); }; };
  runCases({
      {"Q 50 stretches", contrast(50, 128, 128, 128), {138, 138, 138}, {188, 188, 188}},
      {"Q 50 limits at 0", contrast(50, 128, 128, 128), {100, 100, 100}, {0, 0, 0}},
      {"Q -25 flattens", contrast(-25, 128, 128, 128), {200, 200, 200}, {164, 164, 164}},
      {"Q 100 multiplies by 11", contrast(100, 128, 128, 128), {129, 129, 129}, {139, 139, 139}},
      {"Q -100 gives each channel its mean", contrast(-100, 10, 20, 30), {255, 0, 77}, {10, 20, 30}},
      {"each channel its own mean", contrast(50, 100, 128, 150), {110, 138, 160}, {160, 188, 210}},
      {"Q 0 changes nothing", contrast(0, 3, 200, 90), {17, 250, 90}, {17, 250, 90}},
      {"far outside the range", contrast(INT_MAX, 128, 128, 128), {129, 127, 128}, {255, 0, 128}},
  });
}

TEST(ColorAdjust, MeanColourTruncatesEachRowThenTheColumn) {
  // Red: rows average 1.5 and 0.5, cut to 1 and 0, mean 0 (the exact mean would be 1).
  // Green: 200 everywhere. Blue: rows 7 and 9, mean 8.
  TIEBitmap b(2, 2, ie24RGB);
  const RGB px[2][2] = {{{1, 200, 7}, {2, 200, 7}}, {{0, 200, 9}, {1, 200, 9}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(px[y][x].b);
      p[1] = static_cast<std::uint8_t>(px[y][x].g);
      p[2] = static_cast<std::uint8_t>(px[y][x].r);
    }
  int r = -1, g = -1, bl = -1;
  GetMediaContrastRGB(b, r, g, bl);
  EXPECT_EQ((RGB{r, g, bl}), (RGB{0, 200, 8}));

  // Palette, gray and empty bitmaps are not read as colour: each must yield 128 for all three
  // means.
  for (TIEPixelFormat f : {ie8p, ie8g, ienull}) {
    SCOPED_TRACE(int(f));
    // ienull selects a default-constructed, empty bitmap rather than a format passed to
    // makeTestImage.
    TIEBitmap other = f == ienull ? TIEBitmap() : test::makeTestImage(5, 3, f);
    r = g = bl = -1;
    GetMediaContrastRGB(other, r, g, bl);
    EXPECT_EQ((RGB{r, g, bl}), (RGB{128, 128, 128}));
  }
}

// Each offset is added to its channel and the sum limited to 0..255: 250 + 10 gives 255, 10 - 20
// gives 0. INT_MAX and INT_MIN must not wrap an int sum, while blue 3 + 1 shows a small offset is
// applied as is.
TEST(ColorAdjust, RgbOffsets) {
  auto offsets = [](int r, int g, int b) { return [=](TIEBitmap& bm) { IntensityRGBall(bm, r, g, b); }; };
  runCases({
      {"limited both ways", offsets(10, 0, -20), {250, 100, 10}, {255, 100, 0}},
      {"full range", offsets(-255, 255, 0), {255, 0, 33}, {0, 255, 33}},
      {"beyond any int sum", offsets(INT_MAX, INT_MIN, 1), {1, 254, 3}, {255, 0, 4}},
  });
}

// Pure red rotated by +120 must land on pure green and by -120 on pure blue; luminosity +100 or
// -100 reaches white or black whatever the colour, and zero offsets give the input back.
TEST(ColorAdjust, HslShifts) {
  auto hsl = [](int h, int s, int l) { return [=](TIEBitmap& b) { HSLvar(b, h, s, l); }; };
  runCases({
      {"hue +60", hsl(60, 0, 0), {200, 100, 50}, {150, 200, 50}},
      {"luminosity +20", hsl(0, 0, 20), {200, 100, 50}, {223, 160, 129}},
      {"saturation -100", hsl(0, -100, 0), {200, 100, 50}, {125, 125, 125}},
      {"hue +120 of red", hsl(120, 0, 0), {255, 0, 0}, {0, 255, 0}},
      {"hue -120 of red", hsl(-120, 0, 0), {255, 0, 0}, {0, 0, 255}},
      {"zero offsets", hsl(0, 0, 0), {200, 100, 50}, {200, 100, 50}},
      {"luminosity +100 is white", hsl(0, 0, 100), {10, 200, 90}, {255, 255, 255}},
      {"luminosity -100 is black", hsl(0, 0, -100), {10, 200, 90}, {0, 0, 0}},
  });
}

TEST(ColorAdjust, HslWithZeroOffsetsKeepsEveryColour) {
  // 4096 x 4096 is 2^24 pixels, so with c split into blue (low byte), green and red, every 24-bit
  // colour appears exactly once and the HSL round trip is checked for all of them.
  TIEBitmap b(4096, 4096, ie24RGB);
  for (int y = 0; y < 4096; ++y)
    for (int x = 0; x < 4096; ++x) {
      const int c = y * 4096 + x;
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(c);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c >> 16);
    }
  const TIEBitmap before = b.copy();
  HSLvar(b, 0, 0, 0);
  EXPECT_TRUE(b == before);
}

// Unlike HSL, zero offsets do not give the input back: the expectations record a drift of a few
// levels, so a round trip through this scale is not exact. Hue -180 on red must wrap to cyan, and
// offsets far outside their ranges must not wrap.
TEST(ColorAdjust, HsvShiftsOnTheCoarseScale) {
  auto hsv = [](int h, int s, int v) { return [=](TIEBitmap& b) { HSVvar(b, h, s, v); }; };
  runCases({
      {"zero offsets drift", hsv(0, 0, 0), {200, 100, 50}, {201, 103, 52}},
      {"zero offsets drift on gray", hsv(0, 0, 0), {128, 128, 128}, {129, 129, 129}},
      {"hue +120 of red", hsv(120, 0, 0), {255, 0, 0}, {0, 255, 0}},
      {"value +20", hsv(0, 0, 20), {200, 100, 50}, {252, 129, 64}},
      {"saturation -100", hsv(0, -100, 0), {200, 100, 50}, {201, 201, 201}},
      // Hue from green/blue below red: (g - b) x 60 div d is negative and truncates toward zero.
      {"negative hue numerator", hsv(0, 0, 0), {200, 50, 100}, {201, 52, 103}},
      {"hue -180 wraps once", hsv(-180, 0, 0), {255, 0, 0}, {0, 255, 255}},
      {"offsets beyond their ranges", hsv(360 * 5 + 120, INT_MAX, INT_MIN), {255, 0, 0}, {0, 0, 0}},
      {"value +100 limits to 99", hsv(0, 0, 100), {0, 0, 0}, {255, 255, 255}},
  });
}

TEST(ColorAdjust, HsvLargeImagesGiveThePerPixelResult) {
  // Large images look colours up once worked out; small ones work each pixel out. Rows of the
  // large image, processed one by one, take the second path.
  const struct { int h, s, v; } offsets[] = {{0, 0, 0}, {-170, 35, -12}, {95, -60, 40}};
  for (const auto& o : offsets) {
    SCOPED_TRACE(std::to_string(o.h) + " " + std::to_string(o.s) + " " + std::to_string(o.v));
    TIEBitmap big = noisy(300, 300);
    TIEBitmap rows = big.copy();
    HSVvar(big, o.h, o.s, o.v);
    for (int y = 0; y < rows.Height(); ++y) {
      // Each row is copied into its own one-row bitmap, adjusted there and copied back to the same
      // row, so rows is built only from small-image results.
      TIEBitmap one(rows.Width(), 1, ie24RGB);
      one.copyRect(rows, 0, y, rows.Width(), 1, 0, 0);
      HSVvar(one, o.h, o.s, o.v);
      rows.copyRect(one, 0, 0, rows.Width(), 1, 0, y);
    }
    EXPECT_TRUE(big == rows);
  }
}

// The expectations fit 255 * (v / 255)^(1 / gamma), rounded: gamma 2 takes 64 to 127.7, so 128;
// gamma 0.1 takes 200 to 255 * 0.784^10 = 22.4, so 22; gamma 10 takes 1 to 146.5, so 147. Unset
// channels keep their value, and gamma 0 or below leaves the pixel alone.
TEST(ColorAdjust, GammaOnChosenChannels) {
  auto gamma = [](double g, TIERGBChannels set) { return [=](TIEBitmap& b) { GammaCorrect(b, g, set); }; };
  runCases({
      {"gamma 2 on red only", gamma(2, {true, false, false}), {64, 64, 64}, {128, 64, 64}},
      {"gamma 2 on green and blue", gamma(2, {false, true, true}), {64, 64, 64}, {64, 128, 128}},
      {"gamma 1 keeps", gamma(1, TIERGBChannels::All()), {1, 127, 254}, {1, 127, 254}},
      {"gamma 0.1 darkens", gamma(0.1, TIERGBChannels::All()), {200, 254, 255}, {22, 245, 255}},
      {"gamma 10 brightens", gamma(10, TIERGBChannels::All()), {0, 1, 64}, {0, 147, 222}},
      {"no channel", gamma(2, {}), {64, 64, 64}, {64, 64, 64}},
      {"gamma 0 is refused", gamma(0, TIERGBChannels::All()), {64, 64, 64}, {64, 64, 64}},
      {"negative gamma is refused", gamma(-2, TIERGBChannels::All()), {64, 64, 64}, {64, 64, 64}},
  });
}

// Down is inclusive and up exclusive: a channel at or below down takes the down value, one above
// up the up value, so 100 at down 100 becomes 0 while 200 at up 200 stays. Per channel, red 20
// lies inside 10..40 and is kept, green 20 meets down 20 and becomes 0, blue 61 passes up 60 and
// becomes 255.
TEST(ColorAdjust, ThresholdSetsDownThenUp) {
  auto threshold = [](TRGB d, TRGB u, TRGB dv, TRGB uv) {
    return [=](TIEBitmap& b) { IEApplyThreshold(b, d, u, dv, uv); };
  };
  const TRGB black = gray(0), white = gray(255);
  runCases({
      {"at down is black", threshold(gray(100), gray(200), black, white), {100, 101, 99}, {0, 101, 0}},
      {"above up is white", threshold(gray(100), gray(200), black, white), {200, 201, 255}, {200, 255, 255}},
      {"per channel", threshold(trgb(10, 20, 30), trgb(40, 50, 60), black, white), {20, 20, 61}, {20, 0, 255}},
      // The down value is itself tested against up.
      {"down value above up", threshold(gray(50), gray(40), gray(100), gray(7)), {10, 45, 30}, {7, 7, 7}},
      {"only down moved", threshold(gray(1), gray(255), gray(9), white), {0, 1, 255}, {9, 9, 255}},
      // The untouched rulers change nothing, not even 0 into another down value.
      {"untouched is a no-op", threshold(gray(0), gray(255), gray(9), gray(1)), {0, 1, 255}, {0, 1, 255}},
  });
}

// The expectations fit two rounded stretches in turn, each limited to 0..255: (v - low) * 255 /
// (255 - low), then v * 255 / high. With low 50 and high 200, 152 becomes 102 * 255 / 205 = 126.9,
// so 127, then 127 * 255 / 200 = 161.9, so 162. Low 255 makes the first divisor 0, taken as 1, so
// every value goes to 0.
TEST(ColorAdjust, EqualizationStretches) {
  auto eq = [](TRGB low, TRGB high) { return [=](TIEBitmap& b) { IEHistEqualize(b, low, high); }; };
  runCases({
      {"low 50", eq(gray(50), gray(255)), {50, 152, 255}, {0, 127, 255}},
      {"high 200", eq(gray(0), gray(200)), {100, 200, 0}, {128, 255, 0}},
      {"low 50 high 200", eq(gray(50), gray(200)), {152, 49, 220}, {162, 0, 255}},
      {"per channel", eq(trgb(50, 0, 0), trgb(255, 200, 255)), {152, 100, 100}, {127, 128, 100}},
      {"low 255 divides by 1", eq(gray(255), gray(254)), {254, 255, 0}, {0, 0, 0}},
      // High 0 counts as 1: every value but 0 reaches 255.
      {"high 0", eq(gray(0), gray(0)), {0, 1, 128}, {0, 255, 255}},
      {"high equal to low is a no-op", eq(gray(100), gray(100)), {0, 99, 200}, {0, 99, 200}},
      {"high 0 against low 1 is a no-op", eq(gray(1), gray(0)), {0, 99, 200}, {0, 99, 200}},
  });
}

// Each listed format, none of them 24-bit colour, must come back byte for byte from each
// operation, and calling them on an empty bitmap must leave it empty.
TEST(ColorAdjust, OtherPixelFormatsAreLeftAlone) {
  const std::vector<std::pair<const char*, std::function<void(TIEBitmap&)>>> ops = {
      {"ContrastRGB", [](TIEBitmap& b) { ContrastRGB(b, 60, 10, 20, 30); }},
      {"IntensityRGBall", [](TIEBitmap& b) { IntensityRGBall(b, 40, -40, 9); }},
      {"HSLvar", [](TIEBitmap& b) { HSLvar(b, 30, 20, -10); }},
      {"HSVvar", [](TIEBitmap& b) { HSVvar(b, 30, 20, -10); }},
      {"GammaCorrect", [](TIEBitmap& b) { GammaCorrect(b, 2.5, TIERGBChannels::All()); }},
      {"IEApplyThreshold", [](TIEBitmap& b) { IEApplyThreshold(b, gray(100), gray(150), gray(0), gray(255)); }},
      {"IEHistEqualize", [](TIEBitmap& b) { IEHistEqualize(b, gray(30), gray(180)); }},
  };
  for (TIEPixelFormat f : {ie1g, ie8p, ie8g, ie16g, ie48RGB, ie32RGB}) {
    const TIEBitmap original = test::makeTestImage(13, 11, f);
    for (const auto& [name, op] : ops) {
      SCOPED_TRACE(std::string(name) + " on format " + std::to_string(int(f)));
      TIEBitmap b = original.copy();
      op(b);
      EXPECT_TRUE(b == original);
    }
  }
  TIEBitmap empty;
  for (const auto& [name, op] : ops) op(empty);
  EXPECT_TRUE(empty.empty());
}

// PreviewDialogOperation must write back only pixels inside the elliptical mask: each selected
// pixel equals HSLvar applied to it alone, each other pixel keeps its value, more than 50 change,
// and the commit makes exactly one undo entry.
TEST(ColorAdjust, DialogOkWorksOnTheSelectionOnly) {
  TIEBitmapView view;
  view.Bitmap = noisy(21, 19);
  view.SelectEllipse(4, 4, 16, 16);
  TImageProc proc;
  proc.AttachedView = &view;
  const TIEBitmap before = view.Bitmap.copy();
  ASSERT_TRUE(proc.PreviewDialogOperation("HSLvar", [](TIEBitmap& work) { HSLvar(work, 90, 0, 0); }));
  int changed = 0;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 21; ++x) {
      if (view.Mask.GetPixel(x, y)) {
        TIEBitmap one = row({at(before, x, y)});
        HSLvar(one, 90, 0, 0);
        EXPECT_EQ(at(view.Bitmap, x, y), at(one, 0));
        changed += !(at(view.Bitmap, x, y) == at(before, x, y));
      } else {
        EXPECT_EQ(at(view.Bitmap, x, y), at(before, x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(changed, 50);
  EXPECT_EQ(proc.UndoCount(), 1);
}
