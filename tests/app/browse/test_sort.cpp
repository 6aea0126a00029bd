// Sorting the file list: keys, collation and direction.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "app/browse/BrowseTestDir.h"
#include "browse/FolderScan.h"
#include "browse/SortFileList.h"

namespace pictaro {
namespace {

// Reduces paths to file names so the expectations stay independent of the scratch folder.
std::vector<std::string> names(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(fileNamePart(p));
  return out;
}

// Takes the list by value and returns the sorted copy, leaving the caller's list as it was.
std::vector<std::string> sorted(std::vector<std::string> list, int mode, bool descending = false) {
  SortFileList(list, mode, descending);
  return list;
}

// Keys end with the list position: joined by "-" for name, type and date, appended directly for
// size. There the size is padded to 16 characters and the index to the digit count of count: 12
// gives "03", 9 gives "7", 100 gives "042". A missing file has size -1 and day 0, and the dot in
// the folder "/d.x" is not taken as an extension.
TEST(SortKey, TextsOfEachMode) {
  test::BrowseTestDir dir;
  const std::string thousand = dir.touch("t.JPG", 1000);
  const std::string missing = dir.path("missing.jpg");
  const struct {
    int mode;
    std::string path;
    std::size_t index, count;
    std::string key;
  } cases[] = {
      {kSortByName, "/d/A.jpg", 3, 5, "A.jpg-3"},
      {kSortByType, thousand, 0, 5, ".JPG-0"},  // as stored, no case change
      {kSortByType, "/d.x/noext", 1, 5, "-1"},
      {kSortBySize, thousand, 3, 12,
       "0000000000001000"
       "03"},
      {kSortBySize, thousand, 7, 9,
       "0000000000001000"
       "7"},
      {kSortBySize, thousand, 42, 100,
       "0000000000001000"
       "042"},
      {kSortBySize, missing, 3, 5,
       "00000000000000-1"
       "3"},
      {kSortByDate, missing, 2, 5, "0-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(sortKey(c.mode, c.path, c.index, c.count), c.key) << c.path;
}

TEST(SortKey, DaysCountFromThe30thOfDecember1899InLocalTime) {
  std::tm local{};
  local.tm_year = 100;  // 1 January 2000
  local.tm_mday = 1;
  local.tm_isdst = -1;
  for (int hour : {0, 12, 23}) {
    local.tm_hour = hour;
    local.tm_min = hour == 23 ? 59 : 0;
    std::tm copy = local;
    // mktime normalises the struct it is given, so each hour works on a copy. 36526 for every time
    // of that day shows the number counts whole local days.
    EXPECT_EQ(localDayNumber(std::mktime(&copy)), 36526) << hour;
  }
}

TEST(SortFileList, NameIgnoresCase) {
  const std::vector<std::string> list = {"/p/b.JPG", "/p/A.jpg", "/p/c.png"};
  EXPECT_EQ(names(sorted(list, kSortByName)), (std::vector<std::string>{"A.jpg", "b.JPG", "c.png"}));
  EXPECT_EQ(names(sorted(list, kSortByName, true)), (std::vector<std::string>{"c.png", "b.JPG", "A.jpg"}));
}

// Because ".JPG" and ".jpg" land in one group between .gif and .png, extensions compare without
// case. Within the group the unpadded position compares as text, "0", "1", "10", "11", "12", "2",
// so j109 to j111 at positions 10 to 12 come straight after j101.
TEST(SortFileList, TypeGroupsExtensionsAndRanksTiesByTextOfPosition) {
  // Twelve JPEGs listed in name order, in both cases of extension, with other types between.
  std::vector<std::string> list;
  for (int i = 0; i < 12; ++i) list.push_back("/p/j" + std::to_string(100 + i) + (i % 3 ? ".jpg" : ".JPG"));
  list.insert(list.begin() + 5, "/p/z.gif");
  list.push_back("/p/a.png");
  // Positions now: j100-j104 0-4, gif 5, j105-j111 6-12, png 13.
  const std::vector<std::string> got = names(sorted(list, kSortByType));
  const std::vector<std::string> want = {"z.gif",    "j100.JPG", "j101.jpg", "j109.JPG", "j110.jpg",
                                         "j111.jpg", "j102.jpg", "j103.JPG", "j104.jpg", "j105.jpg",
                                         "j106.JPG", "j107.jpg", "j108.jpg", "a.png"};
  EXPECT_EQ(got, want);
}

// The time of day is dropped, so same-day files tie and fall back to their position read as text:
// late 0, d0 1, d9 10, d10 11, early 13, then d1 at 2. The missing file's day 0 puts it first.
TEST(SortFileList, DateRanksByDayOnly) {
  test::BrowseTestDir dir;
  std::vector<std::string> list;
  for (int i = 0; i < 11; ++i) list.push_back(dir.touchAt("d" + std::to_string(i) + ".jpg", 2021, 6, 15, 12, i));
  list.insert(list.begin(), dir.touchAt("late.jpg", 2021, 6, 15, 23, 59));
  list.push_back(dir.touchAt("nextday.jpg", 2021, 6, 16, 0, 1));
  list.push_back(dir.touchAt("early.jpg", 2021, 6, 15, 0, 1));
  list.push_back(dir.path("missing.jpg"));
  // Positions: late 0, d0-d10 1-11, nextday 12, early 13, missing 14.
  const std::vector<std::string> want = {"missing.jpg", "late.jpg", "d0.jpg", "d9.jpg", "d10.jpg",
                                         "early.jpg",   "d1.jpg",   "d2.jpg", "d3.jpg", "d4.jpg",
                                         "d5.jpg",      "d6.jpg",   "d7.jpg", "d8.jpg", "nextday.jpg"};
  EXPECT_EQ(names(sorted(list, kSortByDate)), want);
}

// Equal sizes keep list order because the index is padded to two digits for 13 entries. The
// missing file's "00000000000000-1" sorts before "0000000000000000" since '-' is below '0'.
TEST(SortFileList, SizeIsNumericAndTiesKeepTheirPositions) {
  test::BrowseTestDir dir;
  std::vector<std::string> list = {dir.touch("big.jpg", 20000), dir.touch("small.jpg", 1000)};
  for (int i = 0; i < 10; ++i) list.push_back(dir.touch("e" + std::to_string(i) + ".jpg", 0));
  list.push_back(dir.path("missing.jpg"));
  // The index is padded here, so equal sizes follow the numeric order of their positions.
  const std::vector<std::string> want = {"missing.jpg", "e0.jpg", "e1.jpg", "e2.jpg", "e3.jpg",    "e4.jpg", "e5.jpg",
                                         "e6.jpg",      "e7.jpg", "e8.jpg", "e9.jpg", "small.jpg", "big.jpg"};
  EXPECT_EQ(names(sorted(list, kSortBySize)), want);
}

TEST(SortFileList, EqualsSignsInNamesAndFoldersKeepEachPathWhole) {
  // The tag puts '=' in the folder as well as in x=1.png; comparing full paths checks that each
  // entry comes back exactly as given in all four modes.
  test::BrowseTestDir dir("sort=eq");
  const std::vector<std::string> list = {dir.touchAt("x=1.png", 2020, 3, 2, 10, 0, 20),
                                         dir.touchAt("a.jpg", 2020, 3, 1, 10, 0, 10),
                                         dir.touchAt("z.gif", 2020, 3, 3, 10, 0, 30)};
  const struct {
    int mode;
    std::vector<std::string> want;
  } cases[] = {
      {kSortByName, {"a.jpg", "x=1.png", "z.gif"}},
      {kSortByType, {"z.gif", "a.jpg", "x=1.png"}},
      {kSortByDate, {"a.jpg", "x=1.png", "z.gif"}},
      {kSortBySize, {"a.jpg", "x=1.png", "z.gif"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> got = sorted(list, c.mode);
    std::vector<std::string> want;
    for (const auto& name : c.want) want.push_back(dir.path(name));
    EXPECT_EQ(got, want) << "mode " << c.mode;
  }
}

// For these distinct names, descending gives the exact reverse of ascending, and sorting that
// reversed list ascending restores the first result.
TEST(SortFileList, DescendingTwiceRestoresTheAscendingOrder) {
  const std::vector<std::string> list = {"/p/m.jpg", "/p/B.jpg", "/p/a.jpg", "/p/Z.png", "/p/c.gif"};
  const std::vector<std::string> ascending = sorted(list, kSortByName);
  std::vector<std::string> current = ascending;
  SortFileList(current, kSortByName, true);
  EXPECT_EQ(current, std::vector<std::string>(ascending.rbegin(), ascending.rend()));
  SortFileList(current, kSortByName, false);
  EXPECT_EQ(current, ascending);
}

// An empty and a one-element list pass through unchanged in either direction.
TEST(SortFileList, EmptyAndSingleLists) {
  std::vector<std::string> empty;
  SortFileList(empty, kSortBySize, true);
  EXPECT_TRUE(empty.empty());
  std::vector<std::string> one = {"/p/only.jpg"};
  SortFileList(one, kSortByDate, true);
  EXPECT_EQ(one, std::vector<std::string>{"/p/only.jpg"});
}

}  // namespace
}  // namespace pictaro
