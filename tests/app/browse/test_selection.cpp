// Where the crop frame goes on a newly loaded image.

#include <gtest/gtest.h>

#include "browse/Selection.h"

namespace pictaro {
namespace {

TEST(CropFrame, CentredSwappedForPortraitAndSquare) {
  const struct {
    const char* what;
    int width, height, cropWidth, cropHeight;
    TCropFrame want;
  } cases[] = {
      {"landscape", 4000, 3000, 1950, 1488, {1025, 756, 2975, 2244}},
      {"portrait", 3000, 4000, 1950, 1488, {756, 1025, 2244, 2975}},  // 1488 wide x 1950 high
      {"square", 2000, 2000, 1950, 1488, {256, 25, 1744, 1975}},
      {"odd margins", 2001, 1001, 100, 50, {950, 475, 1050, 525}},
      {"larger than the image", 1001, 800, 1950, 1488, {0, 0, 1001, 800}},
      {"larger, portrait", 801, 1000, 1950, 1488, {0, 0, 801, 1000}},
      {"wider only", 1000, 800, 1200, 100, {0, 350, 1000, 450}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeCropFrame(c.width, c.height, c.cropWidth, c.cropHeight), c.want) << c.what;
}

TEST(CropFrame, UnclampedFrameTruncatesTowardZero) {
  EXPECT_EQ(centredCropFrame(1001, 800, 1950, 1488), (TCropFrame{-474, -344, 1476, 1144}));
}

TEST(CropFrame, ClampKeepsLeftTopInsideAndRightBottomOnTheEdge) {
  EXPECT_EQ(clampToImage({-5, -5, 10, 10}, 8, 6), (TCropFrame{0, 0, 8, 6}));
  EXPECT_EQ(clampToImage({9, 7, 12, 12}, 8, 6), (TCropFrame{7, 5, 8, 6}));
  EXPECT_EQ(clampToImage({2, 1, 5, 4}, 8, 6), (TCropFrame{2, 1, 5, 4}));
  EXPECT_EQ(clampToImage({3, 3, 9, 9}, 0, 0), (TCropFrame{0, 0, 0, 0}));
}

}  // namespace
}  // namespace pictaro
