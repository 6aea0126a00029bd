// The destination history: where it lives, how it grows, how it is written and frozen, and the
// folder the dialog opens on.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "files/MoveCopyHistory.h"
#include "imaging/TestSupport.h"

namespace fs = std::filesystem;
using namespace pictaro;

namespace {

// Each test gets a fresh TempDir of its own, and path, write and read map names relative to it, so
// history files never touch the real program or data folders.
class History : public ::testing::Test {
 protected:
  std::string path(const std::string& rel) const { return m_tmp.file(rel); }
  void write(const std::string& rel, const std::string& bytes) const { test::writeBytes(path(rel), bytes); }
  std::string read(const std::string& rel) const { return test::readBytes(path(rel)); }
  test::TempDir m_tmp;
};

TEST_F(History, LivesBesideTheProgramOrInTheUsersDataFolder) {
  fs::create_directories(path("program"));
  std::map<std::string, std::string> env;
  // Stands in for the environment: a name missing from env gives nullopt, so each step below
  // controls exactly which variables exist.
  const auto lookup = [&](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  // A writable program folder with no variables set puts the history beside the program.
  EXPECT_EQ(historyFilePath(path("program"), lookup), path("program") + "/history.txt");

  // A program folder that cannot be written to (root writes anywhere, so a missing one stands in).
  const std::string readOnly = path("no such folder");
  // With the program folder unusable, an absolute XDG_DATA_HOME wins over HOME and gets a Pictaro
  // subfolder.
  env = {{"XDG_DATA_HOME", path("data")}, {"HOME", path("home")}};
  EXPECT_EQ(historyFilePath(readOnly, lookup), path("data") + "/Pictaro/history.txt");
  env["XDG_DATA_HOME"] = "relative/data";  // ignored, as the base directory rules ask
  EXPECT_EQ(historyFilePath(readOnly, lookup), path("home") + "/.local/share/Pictaro/history.txt");
  // A missing XDG_DATA_HOME falls back to HOME/.local/share, the same as a relative one.
  env.erase("XDG_DATA_HOME");
  EXPECT_EQ(historyFilePath(readOnly, lookup), path("home") + "/.local/share/Pictaro/history.txt");
}

TEST_F(History, NewDestinationsGoFirstAndAnExistingOneKeepsItsPlace) {
  write("history.txt", "/b/\r\n/a\r\n\r\n/b/\n");  // CR LF, a blank line and a repeated line
  TMoveCopyHistory history(path("history.txt"));
  // Lines are split on LF with CR stripped, blank lines dropped, and a repeat keeps only its first
  // place.
  EXPECT_EQ(history.entries(), (std::vector<std::string>{"/b/", "/a"}));

  // add reports whether the list changed; "/a" is already listed, so nothing moves.
  EXPECT_FALSE(history.add("/a"));
  EXPECT_TRUE(history.add("/a/"));  // not equal to "/a": a new entry
  EXPECT_TRUE(history.add("/B/"));  // case counts
  EXPECT_FALSE(history.add(""));
  // Trace: "/a/" goes to the front, then "/B/" goes in front of it; the old entries keep their
  // order behind them.
  EXPECT_EQ(history.entries(), (std::vector<std::string>{"/B/", "/a/", "/b/", "/a"}));
  ASSERT_TRUE(history.save());
  // Save writes LF only, one entry per line, with a final newline.
  EXPECT_EQ(read("history.txt"), "/B/\n/a/\n/b/\n/a\n");
  EXPECT_EQ(TMoveCopyHistory(path("history.txt")).entries(), history.entries());
}

TEST_F(History, AMissingFileIsAnEmptyHistoryAndItsFolderIsMadeOnSave) {
  TMoveCopyHistory history(path("data/Pictaro/history.txt"));
  EXPECT_TRUE(history.entries().empty());
  EXPECT_FALSE(history.openingFolder());
  // path("") ends in a separator, since appending an empty name to a filesystem path adds one.
  history.add(path(""));
  // Save must create the missing data/Pictaro folders before writing.
  ASSERT_TRUE(history.save());
  EXPECT_EQ(read("data/Pictaro/history.txt"), path("") + "\n");
}

TEST_F(History, AReadOnlyFileFreezesTheHistory) {
  write("history.txt", "/old/\n");
  ::chmod(path("history.txt").c_str(), 0444);
  TMoveCopyHistory history(path("history.txt"));
  history.add("/new/");
  // Save is expected to fail on the 0444 file and leave its old content untouched.
  EXPECT_FALSE(history.save());
  EXPECT_EQ(read("history.txt"), "/old/\n");
}

TEST_F(History, OpensOnTheNewestEntryOnlyWhileItExists) {
  fs::create_directories(path("photos"));
  write("history.txt", path("photos") + "\n/somewhere/else\n");
  EXPECT_EQ(TMoveCopyHistory(path("history.txt")).openingFolder(), path("photos"));
  write("history.txt", "/no/such/folder\n" + path("photos") + "\n");
  // The opening folder comes from the first line alone; an existing folder further down is not
  // used.
  EXPECT_FALSE(TMoveCopyHistory(path("history.txt")).openingFolder()) << "only the first line counts";
}

TEST(NormalDir, AddsTheSeparatorOnlyWhereMissing) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"/", "/"}, {"/photos", "/photos/"}, {"/photos/", "/photos/"}, {"E", "E/"}, {"/a b/c:", "/a b/c:/"}};
  // A slash is added only when the last character is not one: "" stays empty, and "E" or "c:" just
  // get one appended.
  for (const auto& [text, folder] : cases) EXPECT_EQ(normalDir(text), folder) << text;
}

}  // namespace
