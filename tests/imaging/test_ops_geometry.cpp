// Rotation, mirroring and cropping.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/ImageProc.h"
#include "imaging/Orientation.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/ops/Geometry.h"

using namespace pictaro;
using test::ProcFixture;

namespace {

// Reads the three bytes of pixel (x, y) straight from the scanline and packs them into a TRGB in
// byte order, so it only makes sense for 24-bit bitmaps. uniform() writes the same three bytes, so
// the two helpers agree with each other.
TRGB pixel(const TIEBitmap& b, int x, int y) {
  const std::uint8_t* p = b.Scanline(y) + 3 * x;
  return TRGB{p[0], p[1], p[2]};
}

// Builds a w by h 24-bit image with every pixel set to the first three bytes of c, which pixel()
// reads back unchanged.
TIEBitmap uniform(int w, int h, TRGB c) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(b.Scanline(y) + 3 * x, &c, 3);
  return b;
}

// ---- The shear rotation written out literally, one pixel at a time -------------------------

using Px = std::array<int, 3>;
using Grid = std::vector<std::vector<Px>>;  // [y][x]

// Copies a 24-bit bitmap into a Grid indexed [y][x], storing the b, g and r fields of each TRGB in
// that order. fromGrid writes channel c back as byte c, and the background in literalShearRotation
// uses the same field order, so a round trip reproduces the bytes.
Grid toGrid(const TIEBitmap& b) {
  Grid g(b.Height(), std::vector<Px>(b.Width()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TRGB c = pixel(b, x, y);
      g[y][x] = {c.b, c.g, c.r};
    }
  return g;
}

// The width comes from the first row, so the grid must be non-empty and rectangular. Values are
// narrowed without clamping, which is enough because mixPx already clamps to 0..255.
TIEBitmap fromGrid(const Grid& g) {
  TIEBitmap b(static_cast<int>(g[0].size()), static_cast<int>(g.size()), ie24RGB);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      for (int c = 0; c < 3; ++c) b.Scanline(y)[3 * x + c] = static_cast<std::uint8_t>(g[y][x][c]);
  return b;
}

// std::nearbyint follows the current rounding mode, which by default rounds to nearest with ties
// to even: 2.5 becomes 2 and 3.5 becomes 4.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Blends two pixels with 12-bit fixed-point weights J and K that sum to 4096; adding 2048 before
// the division rounds halves up for non-negative sums. Example: p = 0, q = 201, J = 1024, K = 3072
// gives (617472 + 2048) / 4096 = 151, the rounded 150.75. Equal inputs come back unchanged, since
// (p * 4096 + 2048) / 4096 is p.
Px mixPx(const Px& p, const Px& q, int J, int K) {
  Px r;
  for (int c = 0; c < 3; ++c) r[c] = std::clamp((p[c] * J + q[c] * K + 2048) / 4096, 0, 255);
  return r;
}

// Reference shear rotation, written pass by pass on plain grids so that tests can compare
// IEShearRotate with it bit for bit. It normalises the angle and takes off quarter turns until at
// most 45 degrees remain. It then shears rows, columns and rows again. A selects antialiasing,
// which blends each moved pixel with its predecessor along the shear; without it pixels only move
// by whole steps.
TIEBitmap literalShearRotation(const TIEBitmap& source, double angle, bool A, TRGB background) {
  const Px bg{background.b, background.g, background.r};
  Grid img = toGrid(source);
  // The angle is cut to whole thousandths of a degree and reduced modulo 360 with its sign kept.
  // 359.9995 becomes 359999 thousandths, so c = 359.999, while 0.0004 becomes 0 and returns the
  // image unchanged below.
  const double a = std::fmod(std::trunc(angle * 1000), 360000.0);
  double c = a / 1000;
  auto turnCcw = [](const Grid& s) {  // (x, y) -> (y, W - 1 - x)
    const int W = static_cast<int>(s[0].size()), H = static_cast<int>(s.size());
    // The result has W rows of H pixels, so width and height swap. turnCcw sends the top-right
    // source pixel (W - 1, 0) to row 0, column 0.
    Grid d(W, std::vector<Px>(H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) d[W - 1 - x][y] = s[y][x];
    return d;
  };
  auto turnCw = [](const Grid& s) {  // (x, y) -> (H - 1 - y, x)
    const int W = static_cast<int>(s[0].size()), H = static_cast<int>(s.size());
    Grid d(W, std::vector<Px>(H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) d[x][H - 1 - y] = s[y][x];
    return d;
  };
  while (c > 45) img = turnCcw(img), c -= 90;
  while (c < -45) img = turnCw(img), c += 90;
  // The loops above leave c within [-45, 45], and 45 itself is not turned. 135 takes one
  // counter-clockwise turn and keeps 45, 359.999 takes four and ends at -0.001, and -100 takes one
  // clockwise turn and ends at -10. A residual of exactly zero needs no shear and adds no border.
  if (c == 0) return fromGrid(img);
  const int W = static_cast<int>(img[0].size()), H = static_cast<int>(img.size());
  const double theta = c * std::numbers::pi / 180;
  // t is |tan(theta / 2)|, the slope of both horizontal shears, and s is |sin theta|, the slope of
  // the vertical one. Only magnitudes are kept; the sign of theta picks the shift direction in
  // each pass.
  const double t = std::fabs(std::sin(theta / 2) / std::cos(theta / 2)), s = std::fabs(std::sin(theta));
  // m is the width after the first shear, h the rows trimmed at top and bottom by the second, v
  // the untrimmed height, w the columns trimmed by the third, and V and F the final height and
  // width. For 100 x 50 at 30 degrees (t = 0.26795, s = 0.5): m = round(114.40) = 114, h = 7, v =
  // 108, w = round(13.67) = 14, V = 94, F = round(112.19) = 112.
  const int m = roundEven(H * t + W + 1);
  const int h = roundEven((m - W) * s);
  const int v = roundEven(m * s + H + 1);
  const int w = roundEven((v - H - h) * t);
  const int V = v - 2 * h;
  const int F = roundEven(V * t + m + 1 - 2 * w);

  // Pass one shifts row y right by X = t * y for a positive angle, or t * (H - y) for a negative
  // one, into a background-filled grid m wide. n is X rounded to nearest, so X - n lies in [-0.5,
  // 0.5]. J is that remainder in 1/4096 steps, truncated toward zero here, whereas passes two and
  // three round it.
  Grid p1(H, std::vector<Px>(m, bg));
  for (int y = 0; y < H; ++y) {
    const double X = theta > 0 ? t * y : t * (H - y);
    const int n = roundEven(X);
    const int J = static_cast<int>(std::trunc((X - n) * 4096)), K = 4096 - J;
    Px prev = bg;
    for (int x = 0; x < W; ++x) {
      // With antialiasing each written pixel mixes the previous source pixel (weight J) with the
      // current one (weight K), and the first pixel of a row mixes with the background. Without it
      // the row is copied at the whole offset n.
      p1[y][n + x] = A ? mixPx(prev, img[y][x], J, K) : img[y][x];
      prev = img[y][x];
    }
    // The last source pixel also bleeds into the background one step further right, but only for a
    // positive fraction and only while that column lies inside the m-wide grid.
    if (A && J > 0 && n + W < m) p1[y][n + W] = mixPx(prev, bg, J, K);
  }
  // Pass two shifts each of the m columns down by Y = s * (m - x) for a positive angle, or s * x
  // for a negative one, then up by h. Rows landing outside [0, V) are dropped, and that drop is
  // what trims h rows at the top and bottom.
  Grid p2(V, std::vector<Px>(m, bg));
  for (int x = 0; x < m; ++x) {
    const double X = theta > 0 ? s * (m - x) : s * x;
    const int Y = roundEven(X);
    const int J = roundEven((X - Y) * 4096), K = 4096 - J;
    const int offset = Y - h;
    Px prev = bg;
    for (int y = 0; y < H; ++y) {
      const int r = y + offset;
      if (r < 0 || r >= V) continue;
      p2[r][x] = A ? mixPx(prev, p1[y][x], J, K) : p1[y][x];
      prev = p1[y][x];
    }
    // This is the trailing blend below the column. It is checked against both ends because offset
    // is negative whenever Y is smaller than h.
    if (A && J > 0 && offset + H < V && offset + H >= 0) p2[offset + H][x] = mixPx(prev, bg, J, K);
  }
  // Pass three repeats the row shear of pass one on the V rows of the second grid, moved left by w
  // and clipped to F columns.
  Grid out(V, std::vector<Px>(F, bg));
  for (int y = 0; y < V; ++y) {
    const double X = theta > 0 ? t * y : t * (V - y);
    const int Z = roundEven(X);
    const int J = roundEven((X - Z) * 4096), K = 4096 - J;
    const int offset = Z - w;
    Px prev = bg;
    for (int x = 0; x < m; ++x) {
      const int col = offset + x;
      if (col < 0 || col >= F) continue;
      out[y][col] = A ? mixPx(prev, p2[y][x], J, K) : p2[y][x];
      prev = p2[y][x];
    }
    if (A && J > 0 && offset + m < F && offset + m >= 0) out[y][offset + m] = mixPx(prev, bg, J, K);
  }
  return fromGrid(out);
}

const TRGB kOrange{20, 140, 250};

}  // namespace

// ---- Shear rotation --------------------------------------------------------------------------

TEST(ShearRotate, SizesOfTheWorkedExamples) {
  // Each case gives a source size and angle and the plan that IEShearRotatePlan must produce: the
  // quarter turns taken first, the residual shear angle, the final sizes and, unless -1, the
  // intermediate ones. A residual of 0 plans no shear, so F and V are then 0.
  struct Case {
    int width, height;
    double angle;
    int turns;
    double residual;
    int F, V, m, h, w;  // -1: not given
  };
  // 135 degrees on 100 x 50 first turns the image to 50 x 100 and then shears by 45. 359.9995 ends
  // four turns round at -0.001, so the result is only 102 x 51. -90 is one clockwise turn with
  // nothing left to shear.
  const Case cases[] = {
      {100, 50, 30, 0, 30, 112, 94, 114, 7, 14},   {100, 50, -30, 0, -30, 112, 94, 114, 7, 14},
      {640, 480, 10, 0, 10, 715, 586, -1, -1, -1}, {640, 480, 45, 0, 45, 793, 793, -1, -1, -1},
      {100, 50, 135, 1, 45, 107, 106, -1, -1, -1}, {100, 50, 359.9995, 4, -0.001, 102, 51, -1, -1, -1},
      {100, 50, 0.0004, 0, 0, 0, 0, -1, -1, -1},   {100, 50, -90, -1, 0, 0, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.angle);
    const TIEShearPlan p = IEShearRotatePlan(c.width, c.height, c.angle);
    EXPECT_EQ(p.quarterTurns, c.turns);
    // Compared within 1e-9 because a residual such as 359.999 - 360 is not exact in binary.
    EXPECT_NEAR(p.residual, c.residual, 1e-9);
    EXPECT_EQ(p.F, c.F);
    EXPECT_EQ(p.V, c.V);
    if (c.m >= 0) {
      EXPECT_EQ(p.m, c.m);
      EXPECT_EQ(p.h, c.h);
      EXPECT_EQ(p.w, c.w);
    }
  }
}

// Runs the same sizes through the processor-level Rotate. The expected sizes equal the F by V of
// the plans above, 90 swaps the sides, 0.0004 leaves the size alone, and the format stays 24-bit.
TEST(ShearRotate, ResultSizesThroughRotate) {
  struct Case {
    int width, height;
    double angle;
    int outW, outH;
  };
  const Case cases[] = {{100, 50, 30, 112, 94},   {100, 50, -30, 112, 94},   {640, 480, 10, 715, 586},
                        {640, 480, 45, 793, 793}, {100, 50, 135, 107, 106},  {100, 50, 359.9995, 102, 51},
                        {100, 50, 90, 50, 100},   {100, 50, 0.0004, 100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.angle);
    ProcFixture f(test::makeTestImage(c.width, c.height));
    Rotate(f.proc, c.angle, true, ierFast, kOrange);
    EXPECT_EQ(f.view.Bitmap.Width(), c.outW);
    EXPECT_EQ(f.view.Bitmap.Height(), c.outH);
    EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  }
}

// Compares IEShearRotate with the literal reference on a 37 x 23 noise image, with and without
// antialiasing. The angles cover both signs and both sides of 45 (44.999 and 45 are sheared
// without a turn). They include angles that need one or more quarter turns first (135, -100, 200,
// 359.9995, 89.5) and a residual of a single thousandth.
TEST(ShearRotate, EqualsTheThreePassesPixelByPixel) {
  const TIEBitmap source = test::noiseImage(ie24RGB, 37, 23, false);
  const double angles[] = {30, -30, 10, 45, -45, 44.999, 135, -100, 200, 359.9995, 0.5, -7.3, 1, 0.001, 89.5};
  for (const bool antialias : {true, false})
    for (const double angle : angles) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << (antialias ? " antialiased" : ""));
      TIEBitmap got = source.copy();
      IEShearRotate(got, angle, antialias, kOrange);
      const TIEBitmap want = literalShearRotation(source, angle, antialias, kOrange);
      // Sizes are asserted first so that a mismatch stops before the whole-image comparison, which
      // needs equal dimensions.
      ASSERT_EQ(got.Width(), want.Width());
      ASSERT_EQ(got.Height(), want.Height());
      EXPECT_TRUE(got == want);
    }
  // Tall and wide shapes, long enough rows for the vector path and several column blocks.
  for (const auto& [w, h, angle] : {std::tuple{300, 7, 20.0}, {5, 290, -35.0}, {260, 140, 33.3}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h << " by " << angle);
    const TIEBitmap s = test::noiseImage(ie24RGB, w, h, false);
    TIEBitmap got = s.copy();
    IEShearRotate(got, angle, true, TRGB{255, 255, 255});
    EXPECT_TRUE(got == literalShearRotation(s, angle, true, TRGB{255, 255, 255}));
  }
}

// A uniform colour must survive every blend inside the turned image, since mixing equal values
// returns them unchanged. The 21 x 21 block around the centre stays clear of the borders for all
// five angles.
TEST(ShearRotate, UniformImageKeepsItsColourInside) {
  // Odd channel values: rounding the quotient a second time lifts them by one.
  const TRGB colour{201, 77, 13};
  for (const double angle : {-0.001, 0.3, 1.0, 30.0, -44.0}) {
    SCOPED_TRACE(testing::Message() << "angle " << angle);
    TIEBitmap b = uniform(60, 40, colour);
    IEShearRotate(b, angle, true, TRGB{0, 0, 0});
    const int cx = b.Width() / 2, cy = b.Height() / 2;
    for (int y = cy - 10; y <= cy + 10; ++y)
      for (int x = cx - 10; x <= cx + 10; ++x) ASSERT_EQ(pixel(b, x, y), colour) << x << "," << y;
    // The corner is only checked at the larger angles, where the top-left pixel lies outside the
    // turned picture and shows the black background.
    if (std::fabs(angle) >= 30) {
      EXPECT_EQ(pixel(b, 0, 0), (TRGB{0, 0, 0})) << "corners show the background";
    }
  }
}

// 0.0004 truncates to zero thousandths, so the pixels stay as they were. The call still records
// one undo step captioned with the angle as given and refreshes the view once, unlike an angle of
// exactly 0 below, which records nothing.
TEST(ShearRotate, BelowAThousandthOfADegreeChangesNothingButRecordsUndo) {
  ProcFixture f(test::makeTestImage(100, 50));
  const TIEBitmap before = f.view.Bitmap.copy();
  Rotate(f.proc, 0.0004, true, ierFast, ieViewBackground);
  EXPECT_TRUE(f.view.Bitmap == before);
  EXPECT_EQ(f.proc.UndoCount(), 1);
  EXPECT_EQ(f.proc.UndoCaption(0), "Rotate 0.0004");
  EXPECT_EQ(f.view.UpdateCount, 1);
}

// 359.9995 leaves a residual of -0.001 degrees after four quarter turns. That shear is too small
// to move the interior but still adds the border that the plan sizes 102 x 51 show.
TEST(ShearRotate, AlmostAFullTurnAddsABackgroundBorder) {
  ProcFixture f(uniform(100, 50, TRGB{10, 20, 30}));
  f.view.BackgroundColor = TRGB{200, 200, 200};
  Rotate(f.proc, 359.9995, true, ierFast, ieViewBackground);
  ASSERT_EQ(f.view.Bitmap.Width(), 102);
  ASSERT_EQ(f.view.Bitmap.Height(), 51);
  // The centre keeps the image colour; the bottom-right pixel (101, 50) lies in the added border.
  EXPECT_EQ(pixel(f.view.Bitmap, 50, 25), (TRGB{10, 20, 30}));
  // The view's background, resolved when no colour is given.
  EXPECT_EQ(pixel(f.view.Bitmap, 101, 50), (TRGB{200, 200, 200}));
}

// ---- Rotate: dispatch, undo, exact turns ---------------------------------------------------

TEST(Rotate, ExactlyZeroRecordsNothing) {
  // +0 and -0.0 both compare equal to zero and are skipped whatever the antialias flag, mode or
  // colour: no undo step and no view update.
  ProcFixture f(test::makeTestImage(10, 8));
  Rotate(f.proc, 0, true, ierFast, ieViewBackground);
  Rotate(f.proc, -0.0, false, ierBicubic, kOrange);
  EXPECT_EQ(f.proc.UndoCount(), 0);
  EXPECT_EQ(f.view.UpdateCount, 0);
}

// The caption prints the angle as given, with 15 significant digits for 1/3. A single Undo must
// restore the bitmap bit for bit, whichever path the angle took.
TEST(Rotate, CaptionsAndUndo) {
  struct Case {
    double angle;
    const char* caption;
  };
  const Case cases[] = {{90, "Rotate 90"},
                        {-30.5, "Rotate -30.5"},
                        {359.9995, "Rotate 359.9995"},
                        {0.1, "Rotate 0.1"},
                        {1.0 / 3, "Rotate 0.333333333333333"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ProcFixture f(test::makeTestImage(12, 9));
    const TIEBitmap before = f.view.Bitmap.copy();
    Rotate(f.proc, c.angle, true, ierBilinear, ieViewBackground);
    EXPECT_EQ(f.proc.UndoCount(), 1);
    EXPECT_EQ(f.proc.UndoCaption(0), c.caption);
    f.proc.Undo();
    EXPECT_TRUE(f.view.Bitmap == before);
  }
}

// Quarter turns must be exact copies for every format and antialias setting, including 1-bit and
// the shear settings, on even and odd sizes. The expected images come from IEApplyOrientation,
// with 8 standing for the counter-clockwise 90 and 6 for 270.
TEST(Rotate, QuarterTurnsAreExactInEveryPath) {
  struct Case {
    const char* name;
    TIEPixelFormat format;
    bool antialias;
    TIEAntialiasMode mode;
  };
  const Case cases[] = {
      {"24-bit shear", ie24RGB, true, ierBilinear}, {"24-bit nearest", ie24RGB, false, ierFast},
      {"8-bit gray", ie8g, true, ierFast},          {"palette", ie8p, true, ierBicubic},
      {"1-bit rule", ie1g, true, ierFast},          {"1-bit nearest", ie1g, false, ierFast},
      {"48-bit", ie48RGB, true, ierFast},
  };
  for (const Case& c : cases)
    for (const auto& [w, h] : {std::pair{100, 50}, {13, 5}, {17, 9}}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << w << "x" << h);
      const TIEBitmap original = test::noiseImage(c.format, w, h, true);
      ProcFixture f(original.copy());
      Rotate(f.proc, 90, c.antialias, c.mode, kOrange);
      const TIEBitmap& b = f.view.Bitmap;
      ASSERT_EQ(b.Width(), h);
      ASSERT_EQ(b.Height(), w);
      // Counter-clockwise: the new top-left pixel is the old top-right one, and so on.
      TIEBitmap expect90 = original.copy();
      IEApplyOrientation(expect90, 8);
      EXPECT_TRUE(b == expect90);
      if (c.format == ie24RGB) {
        EXPECT_EQ(pixel(b, 0, 0), pixel(original, w - 1, 0));
      }

      ProcFixture g(original.copy());
      Rotate(g.proc, 270, c.antialias, c.mode, kOrange);
      TIEBitmap expect270 = original.copy();
      IEApplyOrientation(expect270, 6);
      EXPECT_TRUE(g.view.Bitmap == expect270);

      // f already holds one turn, so three more bring it back to the original. A half turn each
      // way must then cancel.
      for (int i = 1; i < 4; ++i) Rotate(f.proc, 90, c.antialias, c.mode, kOrange);
      EXPECT_TRUE(f.view.Bitmap == original) << "four quarter turns";
      Rotate(f.proc, 180, c.antialias, c.mode, kOrange);
      Rotate(f.proc, -180, c.antialias, c.mode, kOrange);
      EXPECT_TRUE(f.view.Bitmap == original) << "two half turns";
    }
}

// Whole turns, positive or negative and with or without antialiasing, must return the identical
// image, so 360 and -720 add no border.
TEST(Rotate, FullTurnLosesNothing) {
  for (const TIEPixelFormat format : {ie24RGB, ie8g}) {
    const TIEBitmap original = test::noiseImage(format, 21, 11, false);
    ProcFixture f(original.copy());
    Rotate(f.proc, 360, true, ierFast, kOrange);
    EXPECT_TRUE(f.view.Bitmap == original);
    Rotate(f.proc, -720, false, ierFast, kOrange);
    EXPECT_TRUE(f.view.Bitmap == original);
  }
}

// A lone alpha of 7 in the top-right corner lets the 90-degree check at the end tell where the
// alpha plane went.
TEST(Rotate, AlphaChannelFollowsWithTransparentCorners) {
  TIEBitmap b = test::makeTestImage(40, 30);
  TIEBitmap& alpha = b.AlphaChannel();
  alpha.Scanline(0)[39] = 7;  // top-right
  struct Case {
    bool antialias;
    TIEAntialiasMode mode;
  };
  for (const Case c : {Case{true, ierFast}, Case{true, ierBilinear}, Case{true, ierBicubic}, Case{false, ierFast}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.antialias ? " antialiased" : ""));
    ProcFixture f(b.copy());
    // After a 30-degree turn the alpha plane must match the new size, be 0 in the uncovered
    // corners and 255 in the middle, for every antialias and mode combination.
    Rotate(f.proc, 30, c.antialias, c.mode, kOrange);
    const TIEBitmap& r = f.view.Bitmap;
    ASSERT_TRUE(r.HasAlphaChannel());
    const TIEBitmap& a = *r.AlphaChannelOrNull();
    ASSERT_EQ(a.Width(), r.Width());
    ASSERT_EQ(a.Height(), r.Height());
    EXPECT_EQ(a.Scanline(0)[0], 0);
    EXPECT_EQ(a.Scanline(r.Height() - 1)[r.Width() - 1], 0);
    EXPECT_EQ(a.Scanline(r.Height() / 2)[r.Width() / 2], 255);
  }
  ProcFixture f(b.copy());
  Rotate(f.proc, 90, true, ierBilinear, kOrange);
  EXPECT_EQ(f.view.Bitmap.AlphaChannelOrNull()->Scanline(0)[0], 7) << "old top-right is the new top-left";
}

// Turning a 1 x 2^20 column by 45 degrees needs a bounding box of about 741,000 pixels on each
// side (2^20 times sin 45). IERotate must throw IEError and leave the copy equal to the column,
// alpha included, for each combination tried.
TEST(Rotate, TooLargeAResultChangesNothing) {
  // A one-pixel-wide column turned by 45 degrees would need far more than the size limit.
  TIEBitmap column(1, 1 << 20, ie24RGB);
  column.AlphaChannel().Scanline(3)[0] = 5;
  for (const auto& [antialias, mode] : {std::pair{true, ierFast}, {true, ierBilinear}, {false, ierFast}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    TIEBitmap b = column.copy();
    EXPECT_THROW(IERotate(b, 45, antialias, mode, kOrange), IEError);
    EXPECT_TRUE(b == column);
  }
  // A 1-bit row of the same length must likewise throw and keep both its width and its alpha
  // plane.
  TIEBitmap bw(1 << 20, 1, ie1g);
  bw.AlphaChannel();
  EXPECT_THROW(IERotate(bw, 45, true, ierFast, kOrange), IEError);
  EXPECT_EQ(bw.Width(), 1 << 20);
  EXPECT_TRUE(bw.HasAlphaChannel());
}

// ---- The 1-bit rule ------------------------------------------------------------------------

TEST(Rotate, OneBitRuleSizeAndCorners) {
  // A 1-bit image is turned by the rule whatever the mode. The cases show the background choice:
  // any zero channel gives black corners, all channels non-zero (even {1, 1, 1}) give white, and
  // the view background comes out white.
  struct Case {
    const char* name;
    TIEColor background;
    bool white;
  };
  const Case cases[] = {{"view gray", ieViewBackground, true},
                        {"black", TRGB{0, 0, 0}, false},
                        {"one zero byte", TRGB{255, 0, 255}, false},
                        {"dark but non-zero", TRGB{1, 1, 1}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap b(100, 50, ie1g);
    std::memset(b.bits(), 0xFF, b.byteCount());  // all white: corners must come from the rule
    TIEBitmap black(100, 50, ie1g);              // all black
    for (TIEBitmap* image : {&b, &black}) {
      ProcFixture f(image->copy());
      Rotate(f.proc, 30, true, ierBilinear, c.background);  // the mode plays no part for 1-bit
      const TIEBitmap& r = f.view.Bitmap;
      ASSERT_EQ(r.PixelFormat(), ie1g);
      // cos' = 0.866, sin' = -0.4999 (the sine of -30 degrees is a hair above -0.5).
      ASSERT_EQ(r.Width(), 111);
      // The sizes are truncated sums of the four-decimal terms. trunc(100 * 0.866 + 50 * 0.4999) =
      // trunc(111.595) = 111 and trunc(50 * 0.866 + 100 * 0.4999) = trunc(93.29) = 93, one column
      // fewer than the interpolating rotation's 112.
      ASSERT_EQ(r.Height(), 93);
      for (const auto& [x, y] : {std::pair{0, 0}, {110, 0}, {0, 92}, {110, 92}})
        EXPECT_EQ(r.getBit(x, y), c.white) << x << "," << y;
      // The centre follows the image itself: white for b, black for the all-zero bitmap.
      EXPECT_EQ(r.getBit(55, 46), image == &b);
    }
  }
}

TEST(Rotate, OneBitRuleMapsPixelsByTruncatedParts) {
  // Result pixel (x, y) takes source (trunc(dx cos') + trunc(dy sin' + W / 2 - 0.5),
  // trunc(-dx sin') + trunc(dy cos' + H / 2 - 0.5)), black outside with a black background.
  struct Case {
    int width, height;
    double angle, cs, sn;  // cos' and sin' of -angle, cut to four decimals
  };
  const Case cases[] = {{20, 10, 30, 0.866, -0.4999}, {13, 16, -70, 0.342, 0.9396}, {9, 9, 200, -0.9396, 0.342}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.angle);
    const TIEBitmap source = test::noiseImage(ie1g, c.width, c.height, false);
    TIEBitmap r = source.copy();
    IERotate(r, c.angle, true, ierFast, TRGB{0, 0, 0});
    // For the first case, F = trunc(10 * 0.4999 + 20 * 0.866) = trunc(22.319) = 22 and G =
    // trunc(10 * 0.866 + 20 * 0.4999) = trunc(18.658) = 18. The other cases bring sines and
    // cosines of other signs, hence the fabs.
    const int F = static_cast<int>(std::fabs(c.height * c.sn) + std::fabs(c.width * c.cs));
    const int G = static_cast<int>(std::fabs(c.height * c.cs) + std::fabs(c.width * c.sn));
    ASSERT_EQ(r.Width(), F);
    ASSERT_EQ(r.Height(), G);
    for (int y = 0; y < G; ++y)
      for (int x = 0; x < F; ++x) {
        // dx and dy are measured from the result's half-pixel centre. static_cast<int> truncates
        // toward zero, and each of the two terms is truncated on its own before adding, so 0.6 +
        // 0.6 gives 0 + 0 rather than 1.
        const double dx = x - (F / 2.0 - 0.5), dy = y - (G / 2.0 - 0.5);
        const int sx = static_cast<int>(dx * c.cs) + static_cast<int>(dy * c.sn + c.width / 2.0 - 0.5);
        const int sy = static_cast<int>(-dx * c.sn) + static_cast<int>(dy * c.cs + c.height / 2.0 - 0.5);
        const bool inside = sx >= 0 && sy >= 0 && sx < c.width && sy < c.height;
        ASSERT_EQ(r.getBit(x, y), inside && source.getBit(sx, sy)) << x << "," << y;
      }
  }
}

TEST(Rotate, OneBitExactAnglesOnlyAsGiven) {
  // 450 is not normalised: it takes the rule, whose half-pixel centres of an even size repeat
  // one column and lose another.
  const TIEBitmap original = test::noiseImage(ie1g, 14, 8, false);
  TIEBitmap r = original.copy();
  IERotate(r, 450, true, ierFast, TRGB{0, 0, 0});
  TIEBitmap exact = original.copy();
  IEApplyOrientation(exact, 8);
  EXPECT_FALSE(r == exact);
  r = original.copy();
  IERotate(r, -90, true, ierFast, TRGB{0, 0, 0});
  // exact already holds the counter-clockwise quarter turn. Orientation 3 applied on top of it
  // gives the image the test expects from -90.
  IEApplyOrientation(exact, 3);
  EXPECT_TRUE(r == exact) << "-90 is a clockwise quarter turn";
}

// ---- Interpolating and nearest-pixel rotations --------------------------------------------

TEST(Rotate, InterpolatingAndNearestRotationsKeepSizeAndBackground) {
  // Each case turns a uniform 100 x 50 image by 30 degrees. The format must be kept, the corners
  // must show the background, and a central block must keep the fill colour.
  struct Case {
    const char* name;
    TIEPixelFormat format;
    bool antialias;
    TIEAntialiasMode mode;
  };
  const Case cases[] = {{"bilinear", ie24RGB, true, ierBilinear},
                        {"bicubic", ie24RGB, true, ierBicubic},
                        {"nearest 24-bit", ie24RGB, false, ierBilinear},
                        {"nearest gray", ie8g, true, ierBilinear},
                        {"nearest 48-bit", ie48RGB, false, ierFast}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap image = uniform(100, 50, TRGB{201, 77, 13});
    IEConvertPixelFormat(image, c.format);
    ProcFixture f(std::move(image));
    Rotate(f.proc, 30, c.antialias, c.mode, kOrange);
    TIEBitmap r = f.view.Bitmap.copy();
    EXPECT_EQ(r.PixelFormat(), c.format);
    // The rotated image's bounding box: 100 cos 30 + 50 sin 30 by 100 sin 30 + 50 cos 30.
    EXPECT_EQ(r.Width(), 112);
    // 86.6 + 25 = 111.6 becomes 112 and 50 + 43.3 = 93.3 becomes 93. This fits rounding to
    // nearest, unlike the 1-bit rule's truncation.
    EXPECT_EQ(r.Height(), 93);
    // Expected colours pass through the tested format and back to 24-bit, so gray conversion or
    // other quantisation affects the expectation and the result alike.
    TIEBitmap expectBg = uniform(1, 1, kOrange), expectIn = uniform(1, 1, TRGB{201, 77, 13});
    IEConvertPixelFormat(expectBg, c.format);
    IEConvertPixelFormat(expectIn, c.format);
    IEConvertPixelFormat(r, ie24RGB);
    IEConvertPixelFormat(expectBg, ie24RGB);
    IEConvertPixelFormat(expectIn, ie24RGB);
    EXPECT_EQ(pixel(r, 0, 0), pixel(expectBg, 0, 0));
    EXPECT_EQ(pixel(r, 111, 92), pixel(expectBg, 0, 0));
    // The 22 x 23 block around (56, 46) lies well inside the turned rectangle, so no edge blending
    // reaches it.
    for (int y = 35; y < 58; ++y)
      for (int x = 45; x < 67; ++x) ASSERT_EQ(pixel(r, x, y), pixel(expectIn, 0, 0)) << x << "," << y;
  }
}

TEST(Rotate, InterpolatingRotationTurnsCounterClockwise) {
  // Just short of a quarter turn the result must be close to the exact counter-clockwise turn.
  const TIEBitmap original = test::makeTestImage(60, 40);
  TIEBitmap exact = original.copy();
  IEApplyOrientation(exact, 8);
  for (const auto& [antialias, mode] : {std::pair{true, ierBilinear}, {true, ierBicubic}, {false, ierFast}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    TIEBitmap r = original.copy();
    // At 89.99 the bounding box already rounds to the swapped size: 60 cos 89.99 + 40 sin 89.99 is
    // about 40.01 and the other side about 60.007, giving 40 x 60.
    IERotate(r, 89.99, antialias, mode, kOrange);
    ASSERT_EQ(r.Width(), 40);
    ASSERT_EQ(r.Height(), 60);
    // Compare away from the edges, where a sliver of background may show.
    int worst = 0;
    for (int y = 2; y < 58; ++y)
      for (int x = 2; x < 38; ++x)
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(r.Scanline(y)[3 * x + c] - exact.Scanline(y)[3 * x + c]));
    EXPECT_LE(worst, 40);  // the picture has sharp stripes; a turned one would differ by ~200
  }
}

TEST(Rotate, NearestRotationBackgroundPerFormat) {
  TIEBitmap palette(9, 9, ie8p);
  palette.Palette()[0] = TRGB{0, 0, 0};
  palette.Palette()[1] = TRGB{255, 255, 255};
  palette.Palette()[2] = TRGB{30, 130, 240};
  TIEBitmap r = palette.copy();
  IERotate(r, 45, false, ierFast, kOrange);
  // For a palette image the background becomes the index of the closest palette entry, here 2, and
  // the palette itself is left as it was.
  EXPECT_EQ(r.Scanline(0)[0], 2) << "the nearest palette entry";
  EXPECT_EQ(r.Palette()[2], (TRGB{30, 130, 240}));

  TIEBitmap bw(9, 9, ie1g);
  r = bw.copy();
  // The 1-bit background follows the same zero-channel test as the rule: {1, 2, 3} gives white and
  // {0, 200, 200} black.
  IERotate(r, 45, false, ierFast, TRGB{1, 2, 3});
  EXPECT_TRUE(r.getBit(0, 0));
  r = bw.copy();
  IERotate(r, 45, false, ierFast, TRGB{0, 200, 200});
  EXPECT_FALSE(r.getBit(0, 0));

  TIEBitmap gray(9, 9, ie8g);
  r = gray.copy();
  IERotate(r, 45, false, ierFast, kOrange);
  // A gray image stores the background as IEGray of its three channels.
  EXPECT_EQ(r.Scanline(0)[0], IEGray(kOrange.r, kOrange.g, kOrange.b));
}

// ---- Flip ----------------------------------------------------------------------------------

TEST(Flip, TwiceRestoresEveryFormat) {
  // The widths fall below, on and across byte boundaries, which matters for 1-bit rows packed
  // eight pixels to a byte. Two flips in the same direction must give back the original exactly.
  for (const TIEPixelFormat format : {ie24RGB, ie8g, ie8p, ie1g, ie16g, ie48RGB, ieCMYK})
    for (const int w : {1, 7, 8, 13, 17, 33})
      for (const TFlipDir dir : {fdHorizontal, fdVertical}) {
        SCOPED_TRACE(testing::Message() << IEPixelFormatName(format) << " width " << w << " dir " << dir);
        const TIEBitmap original = test::noiseImage(format, w, 5, true);
        ProcFixture f(original.copy());
        Flip(f.proc, dir);
        // A horizontal flip of a one-pixel-wide image changes nothing, so only that case skips the
        // difference check; noise makes every other flip differ.
        if (w > 1 || dir == fdVertical) {
          EXPECT_FALSE(f.view.Bitmap == original);
        }
        Flip(f.proc, dir);
        EXPECT_TRUE(f.view.Bitmap == original);
        if (w > 1) {
          EXPECT_EQ(f.proc.UndoCaption(0), "Flip");
        }
      }
}

// Every pixel of a 13 x 6 image is checked against its mirror position, byte by byte for
// whole-byte formats and bit by bit for 1-bit. The alpha plane must be mirrored the same way.
TEST(Flip, MirrorsPixelsAndAlpha) {
  for (const TIEPixelFormat format : {ie24RGB, ie1g, ie8p}) {
    SCOPED_TRACE(IEPixelFormatName(format));
    const TIEBitmap original = test::noiseImage(format, 13, 6, true);
    TIEBitmap h = original.copy(), v = original.copy();
    IEFlip(h, fdHorizontal);
    IEFlip(v, fdVertical);
    TIEBitmap a = original.copy(), b = original.copy();
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 13; ++x) {
        if (format == ie1g) {
          ASSERT_EQ(h.getBit(x, y), original.getBit(12 - x, y));
          ASSERT_EQ(v.getBit(x, y), original.getBit(x, 5 - y));
        } else {
          // Bytes per pixel: 3 for 24-bit, 1 for the palette image.
          const int p = original.BitsPerPixel() / 8;
          ASSERT_EQ(0, std::memcmp(h.Scanline(y) + x * p, original.Scanline(y) + (12 - x) * p, p));
          ASSERT_EQ(0, std::memcmp(v.Scanline(y) + x * p, original.Scanline(5 - y) + x * p, p));
        }
        ASSERT_EQ(h.AlphaChannelOrNull()->Scanline(y)[x], original.AlphaChannelOrNull()->Scanline(y)[12 - x]);
        ASSERT_EQ(v.AlphaChannelOrNull()->Scanline(y)[x], original.AlphaChannelOrNull()->Scanline(5 - y)[x]);
      }
    if (format == ie1g) {
      // With 13 pixels, byte 1 of a row holds pixels 8 to 12 in its top five bits. Its low three
      // bits are padding, and mirroring must not carry set bits into them.
      EXPECT_EQ(h.Scanline(0)[1] & 0x07, 0) << "the spare bits stay clear at the end";
    }
  }
}

// ---- CropSel -------------------------------------------------------------------------------

TEST(CropSel, RectangleIsAPlainCrop) {
  // A rectangular selection crops to exactly the selected pixels in each format. The result must
  // equal copyRect of the same area, with one undo step and one view update.
  for (const TIEPixelFormat format : {ie24RGB, ie1g, ie8g}) {
    SCOPED_TRACE(IEPixelFormatName(format));
    const TIEBitmap original = test::noiseImage(format, 150, 90, false);
    ProcFixture f(original.copy());
    f.view.SelectRect(10, 20, 110, 70);  // (10, 20) to (109, 69) inclusive
    CropSel(f.proc);
    const TIEBitmap& r = f.view.Bitmap;
    ASSERT_EQ(r.Width(), 100);
    ASSERT_EQ(r.Height(), 50);
    TIEBitmap expect(100, 50, format);
    expect.copyRect(original, 10, 20, 100, 50, 0, 0);
    EXPECT_TRUE(r == expect);
    EXPECT_EQ(f.proc.UndoCaption(0), "CropSel");
    EXPECT_EQ(f.view.UpdateCount, 1);
  }
}

// An elliptic crop keeps the ellipse's bounding box, 40 x 30 here, and fills the corners outside
// the ellipse with the view background. The fully opaque alpha plane is dropped afterwards.
TEST(CropSel, EllipseCornersShowTheViewBackground) {
  TIEBitmap image = test::makeTestImage(60, 40);
  image.AlphaChannel();  // fully opaque: removed after the crop
  ProcFixture f(std::move(image));
  f.view.BackgroundColor = TRGB{1, 2, 3};
  f.view.SelectEllipse(10, 5, 50, 35);
  const TIEBitmap before = f.view.Bitmap.copy();
  CropSel(f.proc);
  const TIEBitmap& r = f.view.Bitmap;
  ASSERT_EQ(r.Width(), 40);
  ASSERT_EQ(r.Height(), 30);
  EXPECT_FALSE(r.HasAlphaChannel());
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}}) EXPECT_EQ(pixel(r, x, y), (TRGB{1, 2, 3}));
  // Pixels shift by the box origin (10, 5): result (20, 15) is source (30, 20), and (0, 15) is the
  // ellipse's leftmost point (10, 20).
  EXPECT_EQ(pixel(r, 20, 15), pixel(before, 30, 20));
  EXPECT_EQ(pixel(r, 0, 15), pixel(before, 10, 20));
}

// An alpha plane with a value below 255 survives the crop and shifts by the origin (2, 2), so
// alpha 9 moves from (5, 5) to (3, 3).
TEST(CropSel, PartlyTransparentAlphaIsKept) {
  TIEBitmap image = test::makeTestImage(20, 20);
  image.AlphaChannel().Scanline(5)[5] = 9;
  ProcFixture f(std::move(image));
  f.view.SelectEllipse(2, 2, 18, 18);
  CropSel(f.proc);
  ASSERT_TRUE(f.view.Bitmap.HasAlphaChannel());
  EXPECT_EQ(f.view.Bitmap.AlphaChannelOrNull()->Scanline(3)[3], 9);
  EXPECT_EQ(f.view.Bitmap.AlphaChannelOrNull()->Scanline(0)[0], 255) << "the background shows, opaque";
}

// With the alpha-only flag the image keeps its size and pixels. The alpha plane becomes 255 where
// the view's mask is set and 0 elsewhere.
TEST(CropSel, AlphaOnlyKeepsTheSizeAndMasks) {
  ProcFixture f(test::makeTestImage(30, 20));
  const TIEBitmap before = f.view.Bitmap.copy();
  f.view.SelectEllipse(5, 5, 25, 15);
  CropSel(f.proc, true);
  const TIEBitmap& r = f.view.Bitmap;
  ASSERT_EQ(r.Width(), 30);
  ASSERT_TRUE(r.HasAlphaChannel());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(r.AlphaChannelOrNull()->Scanline(y)[x], f.view.Mask.GetPixel(x, y) ? 255 : 0);
  TIEBitmap pixelsOnly = r.copy();
  pixelsOnly.RemoveAlphaChannel();
  EXPECT_TRUE(pixelsOnly == before);
}

// Without a selection, or after one is removed, the crop leaves the pixels alone but still records
// an undo step and refreshes the view.
TEST(CropSel, WithoutSelectionOnlyRecordsUndo) {
  ProcFixture f(test::makeTestImage(30, 20));
  const TIEBitmap before = f.view.Bitmap.copy();
  CropSel(f.proc);
  EXPECT_TRUE(f.view.Bitmap == before);
  EXPECT_EQ(f.proc.UndoCount(), 1);
  EXPECT_EQ(f.view.UpdateCount, 1);
  f.view.SelectRect(1, 1, 3, 3);
  f.view.DeSelect();
  CropSel(f.proc);
  EXPECT_TRUE(f.view.Bitmap == before);
}
