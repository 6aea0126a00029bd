// Where the crop frame goes on a newly loaded image.

#include <gtest/gtest.h>

#include "browse/Selection.h"

namespace pictaro {
namespace {

// Landscape: (4000 - 1950) / 2 = 1025 and 1025 + 1950 - 1 = 2974. When the image is not wider than
// high, square included, the crop's width and height swap: the square case centres 1488 x 1950,
// giving left 256 and top 25.
TEST(CropFrame, CentredSwappedForPortraitAndSquare) {
  const struct {
    const char* what;
    int width, height, cropWidth, cropHeight;
    TCropFrame want;
  } cases[] = {
      // As the preview reports it: right and bottom inclusive.
      {"landscape", 4000, 3000, 1950, 1488, {1025, 756, 2974, 2243}},
      {"portrait", 3000, 4000, 1950, 1488, {756, 1025, 2243, 2974}},  // 1488 wide x 1950 high
      {"square", 2000, 2000, 1950, 1488, {256, 25, 1743, 1974}},
      {"odd margins", 2001, 1001, 100, 50, {950, 475, 1049, 524}},
      {"larger than the image", 1001, 800, 1950, 1488, {0, 0, 1000, 799}},
      {"larger, portrait", 801, 1000, 1950, 1488, {0, 0, 800, 999}},
      {"wider only", 1000, 800, 1200, 100, {0, 350, 999, 449}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeCropFrame(c.width, c.height, c.cropWidth, c.cropHeight), c.want) << c.what;
}

TEST(CropFrame, UnclampedFrameTruncatesTowardZero) {
  // (1001 - 1950) / 2 = -474.5 becomes -474, and right = -474 + 1950 = 1476 is exclusive, one past
  // the last column.
  EXPECT_EQ(centredCropRect(1001, 800, 1950, 1488), (TSelectRect{-474, -344, 1476, 1144}));
}

TEST(CropFrame, ClampKeepsLeftTopInsideAndRightBottomOnTheEdge) {
  // Left and top are held to at most width - 1 and height - 1, right and bottom to at most width
  // and height; with a 0 x 0 image the lower bound 0 wins.
  EXPECT_EQ(clampToImage({-5, -5, 10, 10}, 8, 6), (TSelectRect{0, 0, 8, 6}));
  EXPECT_EQ(clampToImage({9, 7, 12, 12}, 8, 6), (TSelectRect{7, 5, 8, 6}));
  EXPECT_EQ(clampToImage({2, 1, 5, 4}, 8, 6), (TSelectRect{2, 1, 5, 4}));
  EXPECT_EQ(clampToImage({3, 3, 9, 9}, 0, 0), (TSelectRect{0, 0, 0, 0}));
}

TEST(CropFrame, TheTwoConventionsConvertIntoEachOther) {
  constexpr TCropFrame reported{1025, 756, 2974, 2243};
  // Going to the exclusive form adds one to right and bottom, and going back removes it.
  static_assert(toSelectRect(reported) == TSelectRect{1025, 756, 2975, 2244});
  static_assert(toCropFrame(toSelectRect(reported)) == reported);
}

}  // namespace
}  // namespace pictaro
