// Folder normalisation and the scan of a folder into its image files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/browse/BrowseTestDir.h"
#include "browse/FolderScan.h"

namespace pictaro {
namespace {

// Empty input stays empty rather than becoming "/", and a path already ending in "/" gets no
// second one.
TEST(NormaliseFolder, AppendsOneSeparator) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"/", "/"}, {"/home/pics", "/home/pics/"}, {"/home/pics/", "/home/pics/"}, {"d", "d/"},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseFolder(c.in), c.out) << '"' << c.in << '"';
}

// Only plain files with an image extension in either case come back. The text file, the file
// without an extension, the dot-file, the folder named sub.jpg and its contents, the dangling link
// and the named pipe are all dropped, while a link to a regular image file is kept.
TEST(ScanFolder, KeepsRegularImageFilesOnly) {
  test::BrowseTestDir dir;
  dir.touch("a.jpg");
  dir.touch("B.PNG");  // the format check ignores case
  dir.touch("notes.txt");
  dir.touch("noext");
  dir.touch(".hidden.jpg");
  std::filesystem::create_directory(dir.path("sub.jpg"));
  dir.touch("sub.jpg/inner.jpg");  // no recursion
  std::filesystem::create_symlink(dir.path("a.jpg"), dir.path("link.jpg"));
  std::filesystem::create_symlink(dir.path("gone.jpg"), dir.path("dangling.jpg"));
  ASSERT_EQ(::mkfifo(dir.path("pipe.jpg").c_str(), 0600), 0);

  std::vector<std::string> files = scanFolder(dir.folder());
  // Sorted only so the check does not depend on listing order; byte order puts "B.PNG" before
  // "a.jpg".
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{dir.path("B.PNG"), dir.path("a.jpg"), dir.path("link.jpg")}));
}

// The scan must return files in the order the directory iterator yields them, without sorting.
// Every name here is an image, so the two lists match one for one.
TEST(ScanFolder, KeepsTheDirectoryListingOrder) {
  test::BrowseTestDir dir;
  for (const char* name : {"c.png", "a.jpg", "b.gif", "d.bmp", "e.tif"}) dir.touch(name);
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(dir.folder()))
    listed.push_back(dir.folder() + entry.path().filename().string());
  EXPECT_EQ(scanFolder(dir.folder()), listed);
}

// A missing folder, an empty string and a file name with a trailing separator all yield an empty
// list rather than an error.
TEST(ScanFolder, UnreadableOrEmptyFolderGivesNothing) {
  test::BrowseTestDir dir;
  EXPECT_TRUE(scanFolder(dir.folder()).empty());
  EXPECT_TRUE(scanFolder(dir.path("missing/")).empty());
  EXPECT_TRUE(scanFolder("").empty());
  dir.touch("file.jpg");
  EXPECT_TRUE(scanFolder(dir.path("file.jpg/")).empty());  // a file is no folder
}

TEST(FileNamePart, TakesWhatFollowsTheLastSeparator) {
  EXPECT_EQ(fileNamePart("/a/b.c/d.jpg"), "d.jpg");
  EXPECT_EQ(fileNamePart("d.jpg"), "d.jpg");
  EXPECT_EQ(fileNamePart("/a/"), "");
}

}  // namespace
}  // namespace pictaro
