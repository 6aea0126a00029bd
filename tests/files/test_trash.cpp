// The desktop's trash: where a file goes, what its .trashinfo says, and that nothing is lost or
// taken over on the way. The trash reads $HOME and $XDG_DATA_HOME once per process, so this
// program sets them once, before any test, to a home of its own whose data folder does not
// exist yet; each test starts with that folder missing again.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "files/Trash.h"
#include "imaging/TestSupport.h"

using namespace pictaro;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The home of this test program, on the volume of the temporary folders the tests use.
class TrashHome : public testing::Environment {
 public:
  static inline std::string home, data;
  void SetUp() override {
    char pattern[] = "/tmp/pictaro-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home = pattern;
    data = home + "/new/data";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(home); }
};
const testing::Environment* const trashHome = testing::AddGlobalTestEnvironment(new TrashHome);

class HomeTrash : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(TrashHome::home + "/new");
    ASSERT_EQ(::stat(dir.path().c_str(), &here), 0);
  }
  test::TempDir dir;  // the pictures, on the home volume
  const std::string trash = TrashHome::data + "/Trash";
  struct stat here {};
};

// The value of `key` in a .trashinfo, and whether it is one.
std::string infoValue(const std::string& info, const std::string& key) {
  if (info.rfind("[Trash Info]\n", 0) != 0) return "(not a trash info: " + info + ")";
  const std::size_t at = info.find("\n" + key + "=");
  if (at == std::string::npos) return "(no " + key + ")";
  const std::size_t begin = at + key.size() + 2;
  return info.substr(begin, info.find('\n', begin) - begin);
}

}  // namespace

TEST_F(HomeTrash, AFileGoesToTheUsersTrashWithWhereItCameFrom) {
  // The current folder gets nothing, even while the data folder has to be made.
  test::TempDir current;
  const fs::path savedCurrent = fs::current_path();
  fs::current_path(current.path());
  // The name's bytes are escaped as in URLs, not its characters.
  const std::pair<const char*, const char*> names[] = {
      {"a b%c.jpg", "a%20b%25c.jpg"},
      {"a&b#c?.jpg", "a%26b%23c%3F.jpg"},
      {"\xC3\xA4.jpg", "%C3%A4.jpg"},
      {"x~y-z_1.jpg", "x~y-z_1.jpg"},
  };
  for (const auto& [name, encoded] : names) {
    SCOPED_TRACE(name);
    const std::string file = dir.file(name);
    put(file, name);
    const FileOpResult result = moveToTrash(file);
    ASSERT_TRUE(result.ok()) << result.describe();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(slurp(trash + "/files/" + name), name);
    const std::string info = slurp(trash + "/info/" + name + ".trashinfo");
    EXPECT_EQ(infoValue(info, "Path"), dir.path().string() + "/" + encoded);
    // DeletionDate=YYYY-MM-DDThh:mm:ss
    const std::string date = infoValue(info, "DeletionDate");
    EXPECT_EQ(date.size(), 19u) << date;
    EXPECT_EQ(date.substr(0, 2), "20") << date;
    EXPECT_EQ(date[10], 'T') << date;
  }
  EXPECT_TRUE(fs::is_empty(current.path()));
  fs::current_path(savedCurrent);
  for (const std::string& folder : {trash, trash + "/files", trash + "/info"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;  // the trash is the user's alone
  }
}

TEST_F(HomeTrash, FilesOfTheSameNameAreAllKept) {
  for (const char* text : {"first", "second", "third"}) {
    put(dir.file("x.jpg"), text);
    ASSERT_TRUE(moveToTrash(dir.file("x.jpg")).ok()) << text;
  }
  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(trash + "/files")) {
    kept.insert(slurp(entry.path()));
    const std::string info = slurp(trash + "/info/" + entry.path().filename().string() + ".trashinfo");
    EXPECT_EQ(infoValue(info, "Path"), dir.file("x.jpg")) << entry.path();
  }
  EXPECT_EQ(kept, (std::set<std::string>{"first", "second", "third"}));
}

TEST_F(HomeTrash, AFileThatCannotGoStaysWhereItIs) {
  const FileOpResult missing = moveToTrash(dir.file("missing.jpg"));
  EXPECT_EQ(missing.error, ENOENT) << missing.describe();
  EXPECT_EQ(moveToTrash("relative.jpg").error, EINVAL);

  // The data folder cannot be made: a file stands where it would go.
  put(TrashHome::home + "/new", "");
  put(dir.file("y.jpg"), "y");
  const FileOpResult blocked = moveToTrash(dir.file("y.jpg"));
  EXPECT_FALSE(blocked.ok());
  EXPECT_FALSE(blocked.message.empty());  // the user reads why
  EXPECT_EQ(slurp(dir.file("y.jpg")), "y");
}

TEST_F(HomeTrash, AFileOnAVolumeWithoutAUsableTrashStaysWhereItIs) {
  // /dev/shm is a volume of its own on most machines, one that keeps no trash.
  struct stat shm {};
  if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no writable second volume at /dev/shm";
  const std::string folder = "/dev/shm/pictaro-trash-" + std::to_string(::getpid());
  fs::create_directory(folder);
  put(folder + "/z z.jpg", "z");
  const FileOpResult result = moveToTrash(folder + "/z z.jpg");
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.describe().find(result.message), std::string::npos);
  EXPECT_FALSE(result.message.empty());
  EXPECT_EQ(slurp(folder + "/z z.jpg"), "z");
  EXPECT_FALSE(fs::exists(trash));  // never copied to the user's trash on another volume
  fs::remove_all(folder);
}
