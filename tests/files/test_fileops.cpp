// The file operations keep every file the user owns: no name is taken over unless asked, a
// copy is whole or absent, a move keeps its source until the copy stands.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/FileOps.h"

namespace fs = std::filesystem;
using namespace pictaro;

namespace {

// Each test gets a folder named after the process id, with empty subfolders a and b, created in
// SetUp and deleted in TearDown.
class FileOps : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("pictaro-fileops-" + std::to_string(::getpid()));
    // Clears anything left from an earlier run that had the same process id.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "a");
    fs::create_directories(m_dir / "b");
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string path(const std::string& rel) const { return (m_dir / rel).string(); }
  void write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(path(rel), std::ios::binary) << bytes;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every name in a folder, hidden ones included: no temporary file may stay behind.
  std::vector<std::string> names(const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_dir / rel)) out.push_back(e.path().filename().string());
    // Sorted so the comparisons against expected lists do not depend on directory order.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path m_dir;
};

TEST_F(FileOps, RenameNeverTakesAnExistingName) {
  write("a/one.jpg", "one");
  write("a/two.jpg", "two");
  // Without a replace argument the rename refuses a taken name with EEXIST and leaves both files
  // as they were.
  const FileOpResult refused = renameFile(path("a/one.jpg"), path("a/two.jpg"));
  EXPECT_EQ(refused.error, EEXIST);
  EXPECT_EQ(read("a/one.jpg"), "one");
  EXPECT_EQ(read("a/two.jpg"), "two");

  EXPECT_TRUE(renameFile(path("a/one.jpg"), path("a/three.png")).ok());
  EXPECT_EQ(names("a"), (std::vector<std::string>{"three.png", "two.jpg"}));
  EXPECT_EQ(read("a/three.png"), "one");

  // With Overwrite the rename takes the name, leaving one file with the moved content.
  EXPECT_TRUE(renameFile(path("a/three.png"), path("a/two.jpg"), TReplace::Overwrite).ok());
  EXPECT_EQ(names("a"), (std::vector<std::string>{"two.jpg"}));
  EXPECT_EQ(read("a/two.jpg"), "one");
}

TEST_F(FileOps, CopyIsWholeKeepsDateAndModeAndAsksBeforeReplacing) {
  // The extra 17 bytes make the length odd, so it is no multiple of any power-of-two buffer size.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, a prime, so a block written at the wrong offset would not
  // match.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  write("a/photo.jpg", big);
  ::chmod(path("a/photo.jpg").c_str(), 0640);
  // A time far from now shows the copy really carried the date over instead of being stamped anew.
  const auto date = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(path("a/photo.jpg"), date);

  std::int64_t last = 0;
  // The progress callback's last value must equal the full size, 3145745 bytes.
  ASSERT_TRUE(
      copyFile(path("a/photo.jpg"), path("b/photo.jpg"), TReplace::Refuse, [&](std::int64_t n) { last = n; }).ok());
  EXPECT_EQ(last, static_cast<std::int64_t>(big.size()));
  EXPECT_EQ(read("b/photo.jpg"), big);
  EXPECT_EQ(fs::last_write_time(path("b/photo.jpg")), date);
  EXPECT_EQ(fs::status(path("b/photo.jpg")).permissions(), fs::perms(0640));
  EXPECT_EQ(names("b"), (std::vector<std::string>{"photo.jpg"}));

  write("a/other.jpg", "other");
  // Refuse reports EEXIST and must leave the earlier copy untouched.
  EXPECT_EQ(copyFile(path("a/other.jpg"), path("b/photo.jpg"), TReplace::Refuse).error, EEXIST);
  EXPECT_EQ(read("b/photo.jpg"), big);
  ASSERT_TRUE(copyFile(path("a/other.jpg"), path("b/photo.jpg"), TReplace::Overwrite).ok());
  EXPECT_EQ(read("b/photo.jpg"), "other");
  EXPECT_EQ(names("b"), (std::vector<std::string>{"photo.jpg"}));
}

// Each case runs as a copy and as a move. Only the copy's step name is checked, while both must
// give the errno and a non-empty description.
TEST_F(FileOps, FailuresLeaveNothingBehindAndSayWhichStep) {
  write("a/photo.jpg", "data");
  struct Case {
    std::string from, to, step;
    int error;
  } cases[] = {
      {"a/missing.jpg", "b/missing.jpg", "read", ENOENT},
      {"a", "b/a", "read", EISDIR},
      {"a/photo.jpg", "nofolder/photo.jpg", "create", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    for (const bool copy : {true, false}) {
      const FileOpResult r = copy ? copyFile(path(c.from), path(c.to), TReplace::Overwrite)
                                  : moveFile(path(c.from), path(c.to), TReplace::Overwrite);
      EXPECT_EQ(r.error, c.error);
      if (copy) {
        EXPECT_EQ(r.step, c.step);
      }
      EXPECT_FALSE(r.describe().empty());
    }
  }
  // After all six failed calls, the source is intact and b holds nothing, temporaries included.
  EXPECT_EQ(read("a/photo.jpg"), "data");
  EXPECT_EQ(names("b"), std::vector<std::string>{});
}

TEST_F(FileOps, MoveOnOneFileSystemIsARenameThatRefusesATakenName) {
  write("a/photo.jpg", "mine");
  write("b/photo.jpg", "theirs");
  // On one file system the move must still refuse the taken name and leave both files as they
  // were.
  EXPECT_EQ(moveFile(path("a/photo.jpg"), path("b/photo.jpg"), TReplace::Refuse).error, EEXIST);
  EXPECT_EQ(read("a/photo.jpg"), "mine");
  EXPECT_EQ(read("b/photo.jpg"), "theirs");
  ASSERT_TRUE(moveFile(path("a/photo.jpg"), path("b/photo.jpg"), TReplace::Overwrite).ok());
  EXPECT_FALSE(fs::exists(path("a/photo.jpg")));
  EXPECT_EQ(read("b/photo.jpg"), "mine");
}

// Across file systems the move is a copy and a removal. /dev/shm is a tmpfs on most machines;
// where it shares the test folder's file system there is nothing to show.
TEST_F(FileOps, MoveAcrossFileSystemsKeepsTheSourceUntilTheCopyStands) {
  const fs::path shm = fs::path("/dev/shm") / ("pictaro-fileops-" + std::to_string(::getpid()));
  struct stat here {
  }, there{};
  // Equal st_dev means both paths are on one file system, where a cross-device move cannot happen.
  if (::stat("/dev/shm", &there) != 0 || ::stat(m_dir.c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system";
  fs::create_directories(shm);
  write("a/photo.jpg", "mine");
  fs::last_write_time(path("a/photo.jpg"), fs::file_time_type::clock::now() - std::chrono::hours(50));
  // The date is read back instead of reused so the later comparison uses what the file system
  // actually stored, at its own precision.
  const auto date = fs::last_write_time(path("a/photo.jpg"));
  std::ofstream((shm / "taken.jpg").string()) << "theirs";

  const FileOpResult refused = moveFile(path("a/photo.jpg"), (shm / "taken.jpg").string(), TReplace::Refuse);
  EXPECT_EQ(refused.error, EEXIST);
  EXPECT_EQ(read("a/photo.jpg"), "mine");

  ASSERT_TRUE(moveFile(path("a/photo.jpg"), (shm / "photo.jpg").string(), TReplace::Refuse).ok());
  EXPECT_FALSE(fs::exists(path("a/photo.jpg")));
  std::ifstream in((shm / "photo.jpg").string());
  std::string moved;
  in >> moved;
  EXPECT_EQ(moved, "mine");
  EXPECT_EQ(fs::last_write_time(shm / "photo.jpg"), date);
  fs::remove_all(shm);
}

TEST(FileNames, BadNamesAreRefusedWithAReason) {
  // The explicit length keeps the embedded NUL; the pointer-only constructor would stop at it and
  // give "a".
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b.jpg", "/x", std::string("a\0b", 3)}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(badFileNameReason(bad).has_value());
  }
  // Only "." and ".." are refused among dot names: "...", a leading dot, blanks, commas and
  // non-ASCII letters all pass.
  for (const std::string& good :
       std::vector<std::string>{"IMG_0412.png", ".hidden.jpg", "a b, c.jpg", "...", "für.jpg"}) {
    SCOPED_TRACE(good);
    EXPECT_FALSE(badFileNameReason(good).has_value());
  }
}

}  // namespace
