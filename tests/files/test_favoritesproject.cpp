// The favourites list file and which entries a selection on the "Favorites" tab stands for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/FavoritesProject.h"

namespace fs = std::filesystem;
using namespace pictaro;

namespace {

TEST(FavoritesProject, LinesGiveTheirPathInEitherForm) {
  struct Case {
    std::string line, path;
  };
  const std::vector<Case> cases = {
      {"/My Pictures/a b.jpg", "/My Pictures/a b.jpg"},         // bare: blanks kept
      {"/My Pictures/a, b.jpg", "/My Pictures/a, b.jpg"},       // bare: commas kept
      {"\"/My Pictures/a b.jpg\",12", "/My Pictures/a b.jpg"},  // comma text: first item
      {"  \"/x/a\"\"q.jpg\" 3", "/x/a\"q.jpg"},                 // "" inside quotes is one quote
      {"/x/a.jpg,\"note\"", "/x/a.jpg"},                        // unquoted first item ends at the comma
      {"/x/my a.jpg \"note\"", "/x/my"},                        // ... or at a blank
      {", ,\"\"", ""},                                          // no item: an empty path
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(projectLinePath(c.line), c.path) << c.line;
}

TEST(FavoritesProject, FileTextRoundTripsWithCrLf) {
  const std::vector<std::string> list = {"/a/x.jpg", "/b/y z.png", "/a/x.jpg"};
  EXPECT_EQ(projectText(list), "/a/x.jpg\r\n/b/y z.png\r\n/a/x.jpg\r\n");
  EXPECT_EQ(parseProject(projectText(list)), list);
  EXPECT_EQ(parseProject("/a\n\"/b c\",1\r\n\r\n/d"), (std::vector<std::string>{"/a", "/b c", "", "/d"}));
  EXPECT_TRUE(parseProject("").empty());
}

TEST(FavoritesProject, SelectedThumbnailsFindTheirOwnEntries) {
  // Entry 1 has no file, so the grid skips it; "/a" is listed twice.
  const std::vector<std::string> favorites = {"/a", "/gone", "/b", "/a", "/c"};
  const std::vector<std::string> grid = {"/a", "/b", "/a", "/c"};
  struct Case {
    std::vector<int> selected;
    std::vector<std::size_t> positions;
  };
  const std::vector<Case> cases = {
      {{2}, {3}},  // the second "/a", not the first
      {{0}, {0}},
      {{3, 1, 3}, {4, 2}},           // each once, highest first
      {{0, 1, 2, 3}, {4, 3, 2, 0}},  // the missing entry stays
      {{7, -1}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(favoritePositions(favorites, grid, c.selected), c.positions);
}

class FavoritesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("pictaro-favorites-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string path(const std::string& rel) const { return (m_dir / rel).string(); }
  fs::path m_dir;
};

TEST_F(FavoritesFile, WrittenAndReadBackOrLeftAsItWas) {
  const std::vector<std::string> list = {"/a/x.jpg", "/b/y.png"};
  ASSERT_TRUE(writeProjectFile(path("list.lumf"), list).ok());
  std::ifstream in(path("list.lumf"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "/a/x.jpg\r\n/b/y.png\r\n");

  std::vector<std::string> read = {"kept"};
  ASSERT_TRUE(readProjectFile(path("list.lumf"), read).ok());
  EXPECT_EQ(read, list);

  read = {"kept"};
  EXPECT_EQ(readProjectFile(path("missing.lumf"), read).error, ENOENT);
  EXPECT_EQ(readProjectFile(m_dir.string(), read).error, EISDIR);
  EXPECT_EQ(read, std::vector<std::string>{"kept"});

  EXPECT_FALSE(writeProjectFile(path("no/such/folder/list.lumf"), list).ok());
}

}  // namespace
