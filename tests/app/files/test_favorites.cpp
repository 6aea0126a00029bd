// The favourites command adds on the "Folders" tab and removes exactly the selected entries on
// the "Favorites" tab; Open and Save replace the list or the file whole, or leave both alone.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/files/WindowlessFilesHost.h"
#include "files/FavoritesCommands.h"
#include "shell/Messages.h"

namespace fs = std::filesystem;
using namespace pictaro;
using pictaro::test::readFile;
using pictaro::test::writeFile;

namespace {

class Favorites : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  // dir is built from tmp's path, so tmp must stay declared above it; members are set up in the
  // order they are declared.
  fs::path dir{tmp.path().toStdString()};
  WindowlessFilesHost host;
  // The command is handed the host when it is built, so host has to be declared first.
  TFavoritesCommands command{host};
  test::ScriptedMessages fake;

  // Every message box goes to the scripted fake during the test, and TearDown takes it out again
  // so that no later code reports into a destroyed fake.
  void SetUp() override { setMessages(&fake); }
  void TearDown() override { setMessages(nullptr); }
  std::string path(const char* name) const { return (dir / name).string(); }
};

TEST_F(Favorites, AddingAppendsTheSelectionInOrderRepeatsIncluded) {
  host.grid = {"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"};
  host.favorites = {"/g/x.jpg"};
  // The selection is {2, 0}, so c is added before a: the order of selection counts, not grid
  // order. The second add of c appends it again instead of being refused.
  host.selection = {2, 0};
  command.addOrRemove();
  host.selection = {2};
  command.addOrRemove();
  EXPECT_EQ(host.favorites, (std::vector<std::string>{"/g/x.jpg", "/f/c.jpg", "/f/a.jpg", "/f/c.jpg"}));
  EXPECT_EQ(host.refills, 0);  // the grid does not change
}

TEST_F(Favorites, RemovingTakesOutTheSelectedEntriesOnly) {
  // "/gone.jpg" has no file, so no thumbnail; "/a.jpg" is listed twice.
  host.favoritesTab = true;
  host.favorites = {"/a.jpg", "/gone.jpg", "/b.jpg", "/a.jpg"};
  host.grid = {"/a.jpg", "/b.jpg", "/a.jpg"};
  // Grid index 1 stands for favourites entry 2 and grid index 2 for entry 3, because "/gone.jpg"
  // has no thumbnail. The first "/a.jpg" stays, which shows that entries are removed by position
  // and not by name.
  host.selection = {2, 1};
  command.addOrRemove();
  EXPECT_EQ(host.favorites, (std::vector<std::string>{"/a.jpg", "/gone.jpg"}));
  EXPECT_EQ(host.refills, 1);
}

TEST_F(Favorites, SavedAndOpenedAgainTheListIsTheSame) {
  host.favoritesTab = true;
  host.favorites = {"/My Pictures/a b.jpg", "/x/y,z.png", "/My Pictures/a b.jpg"};
  // Each path goes on its own line ending in CRLF and is written as it is, with no quotes, even
  // when it holds spaces or commas.
  ASSERT_TRUE(command.saveTo(path("list.lumf")));
  EXPECT_EQ(readFile(path("list.lumf")), "/My Pictures/a b.jpg\r\n/x/y,z.png\r\n/My Pictures/a b.jpg\r\n");

  const std::vector<std::string> saved = host.favorites;
  host.favorites = {"/other.jpg"};
  // A quoted first field followed by ",12" must open as the bare path, so openFrom also reads
  // lines that carry more than a path.
  writeFile(path("other.txt"), "\"/My Pictures/a b.jpg\",12\r\n/q.jpg\r\n");
  ASSERT_TRUE(command.openFrom(path("list.lumf")));
  EXPECT_EQ(host.favorites, saved);
  ASSERT_TRUE(command.openFrom(path("other.txt")));
  EXPECT_EQ(host.favorites, (std::vector<std::string>{"/My Pictures/a b.jpg", "/q.jpg"}));
  // Two refills, one for each successful open.
  EXPECT_EQ(host.refills, 2);
  EXPECT_TRUE(fake.errors.empty());
}

TEST_F(Favorites, AFileThatCannotBeReadOrWrittenIsReportedAndChangesNothing) {
  host.favorites = {"/a.jpg"};
  writeFile(path("old.lumf"), "/kept.jpg\r\n");
  EXPECT_FALSE(command.openFrom(path("missing.lumf")));
  EXPECT_FALSE(command.saveTo(path("no/folder/list.lumf")));
  // Saving onto the temporary folder itself must fail, just like saving into a folder that does
  // not exist.
  EXPECT_FALSE(command.saveTo(dir.string()));  // a folder is never replaced
  EXPECT_EQ(host.favorites, std::vector<std::string>{"/a.jpg"});
  EXPECT_EQ(host.refills, 0);
  // There is one error for each of the three failed calls, and none of them changed the list or
  // refilled the grid.
  ASSERT_EQ(fake.errors.size(), 3u);
  EXPECT_TRUE(fake.errors[0].contains(QStringLiteral("missing.lumf"))) << fake.errors[0].toStdString();
  EXPECT_TRUE(fake.errors[1].contains(QStringLiteral("cannot be saved")));
}

}  // namespace
