// The three status-bar panels.

#include <gtest/gtest.h>

#include "app/browse/BrowseTestDir.h"
#include "browse/StatusTexts.h"
#include "browse/Zoom.h"

namespace pictaro {
namespace {

TEST(ZoomStatusText, TruncatesThroughTheZoomSteps) {
  double zoom = 100;
  EXPECT_EQ(zoomStatusText(zoom), "Zoom: 100%");
  for (const char* want : {"Zoom: 141%", "Zoom: 200%", "Zoom: 282%", "Zoom: 400%"}) {
    zoom = zoomIn(zoom);
    EXPECT_EQ(zoomStatusText(zoom), want) << zoom;
  }
  for (const char* want : {"Zoom: 282%", "Zoom: 200%", "Zoom: 141%", "Zoom: 100%"}) {
    zoom = zoomOut(zoom);
    EXPECT_EQ(zoomStatusText(zoom), want) << zoom;
  }
}

TEST(ZoomStatusText, TruncatesOtherValues) {
  EXPECT_EQ(zoomStatusText(33.8), "Zoom: 33%");
  EXPECT_EQ(zoomStatusText(99.999), "Zoom: 99%");
  EXPECT_EQ(zoomStatusText(0.5), "Zoom: 0%");
  // Large values print in plain digits, with no exponent.
  EXPECT_EQ(zoomStatusText(1e12), "Zoom: 1000000000000%");
}

TEST(StatusTexts, SelectionAndStartTexts) {
  EXPECT_EQ(selectionStatusText(1, 40), "Selected: 1 of 40");
  EXPECT_EQ(selectionStatusText(0, 0), "Selected: 0 of 0");
  // Before an image loads, the panels show only their labels and the third is empty.
  EXPECT_EQ(initialStatusTexts(), (StatusBarTexts{"Zoom: ", "Selected: ", ""}));
}

// Sets only width, height and the two depth fields that these tests vary.
TIOParams params(int width, int height, int bitsPerSample, int samplesPerPixel) {
  TIOParams p;
  p.Width = width;
  p.Height = height;
  p.BitsPerSample = bitsPerSample;
  p.SamplesPerPixel = samplesPerPixel;
  return p;
}

TEST(ImageStatusText, PathSizeDepthAndFileSize) {
  // Depth is bits times samples, 8 x 3 = 24. The file size is shown in bytes below 1024 and
  // otherwise with two decimals: 251392 / 1024 = 245.50 KB, 3 x 1048576 bytes = 3.00 MB.
  EXPECT_EQ(imageStatusText("D:\\Pics\\a.jpg", params(1024, 768, 8, 3), 251392),
            "D:\\Pics\\a.jpg (1024 x 768 x 24bit, 245.50 KB)");
  EXPECT_EQ(imageStatusText("/p/bw.png", params(13, 11, 1, 1), 96), "/p/bw.png (13 x 11 x 1bit, 96 bytes)");
  EXPECT_EQ(imageStatusText("/p/deep.tif", params(7, 5, 16, 4), 3 * 1048576), "/p/deep.tif (7 x 5 x 64bit, 3.00 MB)");
  EXPECT_EQ(imageStatusText("/p/gone.jpg", params(0, 0, 8, 3), -1), "/p/gone.jpg (0 x 0 x 24bit, -1 bytes)");
}

TEST(StatusBarTexts, ReadsTheFileSizeFromTheDisk) {
  test::BrowseTestDir dir;
  const std::string file = dir.touch("a.jpg", 2000);
  EXPECT_EQ(statusFileSize(file), 2000);
  // A missing file reports -1, which the image text prints as "-1 bytes". Below, 2000 / 1024 =
  // 1.953 shows as 1.95 KB.
  EXPECT_EQ(statusFileSize(dir.path("gone.jpg")), -1);
  EXPECT_EQ(statusBarTexts(141.42, 1, 3, file, params(7, 5, 8, 3)),
            (StatusBarTexts{"Zoom: 141%", "Selected: 1 of 3", file + " (7 x 5 x 24bit, 1.95 KB)"}));
}

}  // namespace
}  // namespace pictaro
