// Thumbnail sizes, the column rule and the thumbnails a list fills the grid with.

#include <gtest/gtest.h>

#include <set>

#include "browse/GridLayout.h"

namespace pictaro {
namespace {

TEST(GridColumnCount, WidthOverThumbnailPlusBorderTruncated) {
  const struct {
    int gridWidth, thumbWidth, columns;
  } cases[] = {
      {630, 100, 6}, {629, 100, 5},  {105, 100, 1}, {209, 100, 1}, {210, 100, 2},
      {630, 200, 3}, {1000, 300, 3}, {104, 100, 0},  // narrower than one thumbnail: 0, which the grid shows as one row
      {0, 100, 0},   {500, -5, 0},   {500, -50, 0},  // unchecked settings never divide by zero or go negative
  };
  for (const auto& c : cases)
    EXPECT_EQ(gridColumnCount(c.gridWidth, c.thumbWidth), c.columns) << c.gridWidth << " / " << c.thumbWidth;
}

TEST(ThumbnailSize, SettingTimesSizeFactor) {
  EXPECT_EQ(thumbnailSize(100, 100, 1), (ThumbnailSize{100, 100}));
  EXPECT_EQ(thumbnailSize(100, 100, 2), (ThumbnailSize{200, 200}));
  EXPECT_EQ(thumbnailSize(100, 100, 3), (ThumbnailSize{300, 300}));
  EXPECT_EQ(thumbnailSize(120, 90, 2), (ThumbnailSize{240, 180}));
  EXPECT_EQ(thumbnailSize(120, 90, 0), (ThumbnailSize{0, 0}));  // other factors are taken as they are
  // 2000000000 x 3 overflows int, and the width is expected to stop at the int maximum rather than
  // wrap, while the height 10 x 3 = 30 is unaffected.
  EXPECT_EQ(thumbnailSize(2000000000, 10, 3), (ThumbnailSize{2147483647, 30}));
}

// The top caption counts the thumbnails kept, not list positions: gone.jpg is dropped, so c.png at
// list position 2 is numbered "2". The two flags switch the number and the file name on and off
// independently.
TEST(GridEntries, CaptionsNumberThumbnailsNotListEntries) {
  const std::vector<std::string> list = {"/p/a.jpg", "/p/gone.jpg", "/p/c.png", "/p/d.gif"};
  const std::set<std::string> present = {"/p/a.jpg", "/p/c.png", "/p/d.gif"};
  const FileExistsFn exists = [&](const std::string& p) { return present.count(p) > 0; };

  EXPECT_EQ(gridEntries(list, true, true, exists),
            (std::vector<ThumbnailEntry>{
                {"/p/a.jpg", "1", "a.jpg"}, {"/p/c.png", "2", "c.png"}, {"/p/d.gif", "3", "d.gif"}}));
  EXPECT_EQ(gridEntries(list, true, false, exists),
            (std::vector<ThumbnailEntry>{{"/p/a.jpg", "1", ""}, {"/p/c.png", "2", ""}, {"/p/d.gif", "3", ""}}));
  EXPECT_EQ(
      gridEntries(list, false, true, exists),
      (std::vector<ThumbnailEntry>{{"/p/a.jpg", "", "a.jpg"}, {"/p/c.png", "", "c.png"}, {"/p/d.gif", "", "d.gif"}}));
  EXPECT_EQ(gridEntries(list, false, false, exists),
            (std::vector<ThumbnailEntry>{{"/p/a.jpg", "", ""}, {"/p/c.png", "", ""}, {"/p/d.gif", "", ""}}));
}

TEST(GridEntries, ChecksTheDiskByDefault) {
  // Without an existence function the disk is checked, and the source directory is kept although
  // it is a folder, so this default test is about existence, not file type.
  const std::vector<ThumbnailEntry> entries = gridEntries({"/nonexistent/x.jpg", PICTARO_SOURCE_DIR}, true, true);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, PICTARO_SOURCE_DIR);
  EXPECT_EQ(entries[0].topText, "1");
}

}  // namespace
}  // namespace pictaro
