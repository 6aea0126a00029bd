#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "imaging/Orientation.h"

using namespace pictaro;

namespace {

TIEBitmap randomBitmap(int w, int h, TIEPixelFormat f, unsigned seed) {
  TIEBitmap b(w, h, f);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < b.byteCount(); ++i) b.bits()[i] = static_cast<std::uint8_t>(rng());
  return b;
}

// Where the stored pixel (x, y) of a w x h image shows once the image is upright: the EXIF
// meaning of each value, written as a forward map (the code under test maps backwards).
std::pair<int, int> shownAt(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};          // mirrored left to right
    case 3: return {w - 1 - x, h - 1 - y};  // upside down
    case 4: return {x, h - 1 - y};          // mirrored top to bottom
    case 5: return {y, x};                  // transposed
    case 6: return {h - 1 - y, x};          // stored turned left: turn right
    case 7: return {h - 1 - y, w - 1 - x};  // transverse
    case 8: return {y, w - 1 - x};          // stored turned right: turn left
    default: return {x, y};
  }
}

bool samePixel(const TIEBitmap& a, int ax, int ay, const TIEBitmap& b, int bx, int by) {
  if (a.PixelFormat() == ie1g) return a.getBit(ax, ay) == b.getBit(bx, by);
  const int p = a.BitsPerPixel() / 8;
  return std::memcmp(a.Scanline(ay) + ax * p, b.Scanline(by) + bx * p, p) == 0;
}

// Checks `out` against `in` pixel by pixel; returns the number of mismatches.
int mismatches(const TIEBitmap& in, const TIEBitmap& out, int orientation) {
  const bool swaps = orientation >= 5;
  EXPECT_EQ(out.Width(), swaps ? in.Height() : in.Width());
  EXPECT_EQ(out.Height(), swaps ? in.Width() : in.Height());
  EXPECT_EQ(out.PixelFormat(), in.PixelFormat());
  if (out.Width() != (swaps ? in.Height() : in.Width())) return -1;
  int bad = 0;
  for (int y = 0; y < in.Height(); ++y)
    for (int x = 0; x < in.Width(); ++x) {
      const auto [sx, sy] = shownAt(orientation, x, y, in.Width(), in.Height());
      bad += !samePixel(in, x, y, out, sx, sy);
    }
  return bad;
}

}  // namespace

TEST(Orientation, EveryValueMatchesTheReferenceMapping) {
  // 70 x 37 crosses the tile edges of the quarter turns; an even height has no middle row; 1-wide
  // and 1-high catch edge arithmetic.
  const std::pair<int, int> sizes[] = {{13, 5}, {12, 6}, {7, 1}, {1, 9}, {70, 37}};
  for (TIEPixelFormat f : {ie24RGB, ie8g, ie1g, ie16g, ie32RGB, ie48RGB})
    for (const auto& [w, h] : sizes)
      for (int o = 2; o <= 8; ++o) {
        SCOPED_TRACE(std::string(IEPixelFormatName(f)) + " " + std::to_string(w) + "x" + std::to_string(h) +
                     " orientation " + std::to_string(o));
        const TIEBitmap in = randomBitmap(w, h, f, static_cast<unsigned>(w * 100 + o));
        TIEBitmap out = in.copy();
        IEApplyOrientation(out, o);
        EXPECT_EQ(mismatches(in, out, o), 0);
      }
}

TEST(Orientation, SixTurnsARowIntoAColumnTopDown) {
  TIEBitmap b(2, 1, ie8g);
  b.Scanline(0)[0] = 10, b.Scanline(0)[1] = 20;
  TIEBitmap six = b.copy(), eight = b.copy();
  IEApplyOrientation(six, 6);
  IEApplyOrientation(eight, 8);
  ASSERT_EQ(six.Width(), 1);
  ASSERT_EQ(six.Height(), 2);
  EXPECT_EQ(six.Scanline(0)[0], 10);
  EXPECT_EQ(six.Scanline(1)[0], 20);
  EXPECT_EQ(eight.Scanline(0)[0], 20);
  EXPECT_EQ(eight.Scanline(1)[0], 10);
}

TEST(Orientation, AlphaFollowsAndPaletteStays) {
  for (int o = 2; o <= 8; ++o) {
    SCOPED_TRACE(o);
    TIEBitmap in = randomBitmap(13, 5, ie8p, 5);
    in.Palette()[7] = TRGB{1, 2, 3};
    in.AlphaChannel() = randomBitmap(13, 5, ie8g, 6);
    TIEBitmap out = in.copy();
    IEApplyOrientation(out, o);
    EXPECT_EQ(mismatches(in, out, o), 0);
    EXPECT_EQ(out.Palette(), in.Palette());
    ASSERT_TRUE(out.HasAlphaChannel());
    EXPECT_EQ(mismatches(*in.AlphaChannelOrNull(), *out.AlphaChannelOrNull(), o), 0);
  }
}

TEST(Orientation, InversePairsRestoreTheImage) {
  const std::pair<int, int> inverses[] = {{6, 8}, {8, 6}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}};
  for (TIEPixelFormat f : {ie24RGB, ie1g})
    for (const auto& [first, second] : inverses) {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      TIEBitmap in = randomBitmap(33, 13, f, 9);
      in.AlphaChannel() = randomBitmap(33, 13, ie8g, 10);
      TIEBitmap b = in.copy();
      IEApplyOrientation(b, first);
      IEApplyOrientation(b, second);
      EXPECT_TRUE(b == in);
    }
}

TEST(Orientation, OneAndOutOfRangeChangeNothing) {
  const TIEBitmap in = randomBitmap(7, 3, ie24RGB, 2);
  for (int o : {0, 1, 9, -6}) {
    TIEBitmap b = in.copy();
    IEApplyOrientation(b, o);
    EXPECT_TRUE(b == in) << o;
  }
  TIEBitmap empty;
  IEApplyOrientation(empty, 6);
  EXPECT_TRUE(empty.empty());
}
