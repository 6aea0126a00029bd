// The names and folders of Multiple Copy/Rename: stem, tags, copy number, "of N" and extension
// joined by the separator, and where each copy goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/MultipleCopyNames.h"

using namespace pictaro;

namespace {

// Builds a value set from its arguments, given in the order of the fields they fill.
TMultipleCopyValues values(int copies, int separator, bool modify, const std::string& tag1, const std::string& tag2,
                           bool series) {
  TMultipleCopyValues v;
  v.copies = copies;
  v.separator = separator;
  v.modify = modify;
  v.tag1 = tag1;
  v.tag2 = tag2;
  v.series = series;
  return v;
}

// Separator index 0 is a hyphen, 1 an underscore and 2 nothing; an unknown index gives a blank.
// Trace for copy 2 with underscore, Paris and series: IMG_0412 _ Paris _ 2 _of_ 3 .jpg, with the
// separator on both sides of "of".
TEST(MultipleCopyNames, NamesJoinTheirPartsWithTheSeparator) {
  struct Case {
    const char* what;
    std::string source;
    TMultipleCopyValues values;
    std::vector<std::string> names;  // copies 1, 2, 3
  };
  // An empty tag adds no separator: "tag 2 alone" gives a-x-1, not a--x-1. Tags are left out
  // unless modify is set. The stem ends only at the last dot of the file name itself, never at a
  // dot in the folder.
  const std::vector<Case> cases = {
      {"hyphen",
       "/photos/IMG_0412.jpg",
       values(3, 0, false, "", "", false),
       {"IMG_0412-1.jpg", "IMG_0412-2.jpg", "IMG_0412-3.jpg"}},
      {"underscore, tag 1, series",
       "/photos/IMG_0412.jpg",
       values(3, 1, true, "Paris", "", true),
       {"IMG_0412_Paris_1_of_3.jpg", "IMG_0412_Paris_2_of_3.jpg", "IMG_0412_Paris_3_of_3.jpg"}},
      {"no separator, two tags, series",
       "/photos/IMG_0412.jpg",
       values(3, 2, true, "Paris", "2011", true),
       {"IMG_0412Paris20111of3.jpg", "IMG_0412Paris20112of3.jpg", "IMG_0412Paris20113of3.jpg"}},
      {"only the last dot ends the stem",
       "/photos/trip.day2.jpg",
       values(3, 0, false, "", "", false),
       {"trip.day2-1.jpg", "trip.day2-2.jpg", "trip.day2-3.jpg"}},
      {"tags count only when modifying",
       "/p/a.png",
       values(3, 0, false, "Paris", "2011", false),
       {"a-1.png", "a-2.png", "a-3.png"}},
      {"tag 2 alone", "/p/a.png", values(3, 0, true, "", "x", false), {"a-x-1.png", "a-x-2.png", "a-x-3.png"}},
      {"an index outside the items is a blank",
       "/p/a.png",
       values(3, 7, false, "", "", true),
       {"a 1 of 3.png", "a 2 of 3.png", "a 3 of 3.png"}},
      {"no extension", "/p/scan", values(3, 1, false, "", "", false), {"scan_1", "scan_2", "scan_3"}},
      {"a dot in the folder is not the extension",
       "/p.old/scan",
       values(3, 0, false, "", "", false),
       {"scan-1", "scan-2", "scan-3"}},
  };
  // SCOPED_TRACE labels any failure with the case's description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies are numbered from 1, so copy i is compared with names[i - 1].
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(multipleCopyName(c.source, i, c.values), c.names[i - 1]);
  }
}

TEST(MultipleCopyNames, TenAndMoreCopiesHaveNoLeadingZeros) {
  const TMultipleCopyValues v = values(12, 0, false, "", "", true);
  // Copy 9 of 12 is written "9", not padded to the width of 12.
  EXPECT_EQ(multipleCopyName("/p/a.jpg", 9, v), "a-9-of-12.jpg");
  EXPECT_EQ(multipleCopyName("/p/a.jpg", 10, v), "a-10-of-12.jpg");
}

// The folder is the output folder with any trailing slash dropped, unless sameFolder is set. Then
// it is the source's folder, with childName appended only when childFolder is also set and the
// name is not empty.
TEST(MultipleCopyNames, TheFolderIsTheOutputFolderOrBesideTheSource) {
  struct Case {
    const char* what;
    std::string folder;
    bool same, child;
    std::string childName;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"output folder", "/tmp/out", false, false, "new", "/tmp/out"},
      {"its trailing slash is dropped", "/tmp/out/", false, false, "new", "/tmp/out"},
      {"the child folder needs the same-folder flag", "/tmp/out", false, true, "new", "/tmp/out"},
      {"same folder", "/tmp/out", true, false, "new", "/photos/2011"},
      {"child folder", "/tmp/out", true, true, "new", "/photos/2011/new"},
      {"an empty child name is the folder itself", "/tmp/out", true, true, "", "/photos/2011"},
      {"no output folder", "", false, false, "new", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMultipleCopyValues v;
    v.folder = c.folder;
    v.sameFolder = c.same;
    v.childFolder = c.child;
    v.childName = c.childName;
    EXPECT_EQ(multipleCopyFolder("/photos/2011/a.jpg", v), c.expected);
  }
  TMultipleCopyValues root;
  root.sameFolder = true;
  // A source at the root yields "/" rather than an empty folder, and joinPath adds no second slash
  // after it.
  EXPECT_EQ(multipleCopyFolder("/a.jpg", root), "/");
  EXPECT_EQ(joinPath("/", "a-1.jpg"), "/a-1.jpg");
}

}  // namespace
