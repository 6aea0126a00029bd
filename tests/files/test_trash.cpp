// The desktop's trash: where a file goes, what its .trashinfo says, and that nothing is lost or
// taken over on the way.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

// XDG_DATA_HOME pointed at a folder that does not exist yet, on the volume of the files.
class HomeTrash : public testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("XDG_DATA_HOME");
    if (saved) savedData = saved, hadData = true;
    setenv("XDG_DATA_HOME", dir.file("new/data").c_str(), 1);
    trash = dir.file("new/data/Trash");
  }
  void TearDown() override {
    if (hadData)
      setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  test::TempDir dir;
  std::string trash, savedData;
  bool hadData = false;
};

}  // namespace

TEST(Trash, InfoPathsAreEscapedAsInUrls) {
  const std::pair<const char*, const char*> cases[] = {
      {"/p/IMG_0412.jpg", "/p/IMG_0412.jpg"},
      {"/p/a b%.jpg", "/p/a%20b%25.jpg"},
      {"/p/a&b#c?.jpg", "/p/a%26b%23c%3F.jpg"},
      {"/p/\xC3\xA4.jpg", "/p/%C3%A4.jpg"},  // the name's bytes, not characters
      {"rel/x~y-z.jpg", "rel/x~y-z.jpg"},
  };
  for (const auto& [path, encoded] : cases) EXPECT_EQ(trashInfoPath(path), encoded) << path;
}

TEST_F(HomeTrash, AFileGoesToTheUsersTrashWithWhereItCameFrom) {
  const std::string file = dir.file("a b.jpg");
  put(file, "picture");
  ASSERT_TRUE(moveToTrash(file).ok());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(slurp(trash + "/files/a b.jpg"), "picture");
  const std::string info = slurp(trash + "/info/a b.jpg.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + trashInfoPath(file) + "\nDeletionDate=", 0), 0u) << info;
  // DeletionDate=YYYY-MM-DDThh:mm:ss
  const std::string date = info.substr(info.find("DeletionDate=") + 13);
  EXPECT_EQ(date.size(), 20u) << date;
  EXPECT_EQ(date[10], 'T');
  struct stat st {};
  ASSERT_EQ(::stat(trash.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the trash is the user's alone
}

TEST_F(HomeTrash, ASecondFileOfTheSameNameTakesNothingOver) {
  for (const char* text : {"first", "second", "third"}) {
    put(dir.file("x.jpg"), text);
    ASSERT_TRUE(moveToTrash(dir.file("x.jpg")).ok()) << text;
  }
  EXPECT_EQ(slurp(trash + "/files/x.jpg"), "first");
  EXPECT_EQ(slurp(trash + "/files/x.jpg.2"), "second");
  EXPECT_EQ(slurp(trash + "/files/x.jpg.3"), "third");
  EXPECT_TRUE(fs::exists(trash + "/info/x.jpg.3.trashinfo"));
}

TEST_F(HomeTrash, AFileThatCannotGoLeavesNoTraceInTheTrash) {
  EXPECT_EQ(moveToTrash(dir.file("missing.jpg")).error, ENOENT);
  EXPECT_EQ(moveToTrash("relative.jpg").error, EINVAL);
  // The data folder cannot be made: a file stands where it would go.
  setenv("XDG_DATA_HOME", dir.file("blocked/data").c_str(), 1);
  put(dir.file("blocked"), "");
  put(dir.file("y.jpg"), "y");
  EXPECT_FALSE(moveToTrash(dir.file("y.jpg")).ok());
  EXPECT_EQ(slurp(dir.file("y.jpg")), "y");
  EXPECT_FALSE(fs::exists(trash));
}

TEST_F(HomeTrash, AFileOnAnotherVolumeGoesToThatVolumesTrash) {
  // /dev/shm is a volume of its own on most machines.
  struct stat shm {
  }, here{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no writable second volume at /dev/shm";
  const std::string volumeTrash = "/dev/shm/.Trash-" + std::to_string(::getuid());
  const bool made = !fs::exists(volumeTrash);
  const std::string folder = "/dev/shm/pictaro-trash-" + std::to_string(::getpid());
  fs::create_directory(folder);
  put(folder + "/z z.jpg", "z");
  const FileOpResult result = moveToTrash(folder + "/z z.jpg");
  EXPECT_TRUE(result.ok()) << result.describe();
  EXPECT_FALSE(fs::exists(folder + "/z z.jpg"));
  EXPECT_FALSE(fs::exists(trash));                         // not the user's trash: that would be a copy
  const std::string name = folder.substr(9) + "/z z.jpg";  // relative to the volume's top
  EXPECT_EQ(slurp(volumeTrash + "/files/z z.jpg"), "z");
  EXPECT_EQ(slurp(volumeTrash + "/info/z z.jpg.trashinfo").rfind("[Trash Info]\nPath=" + trashInfoPath(name) + "\n", 0),
            0u);
  fs::remove_all(folder);
  if (made)
    fs::remove_all(volumeTrash);
  else
    fs::remove(volumeTrash + "/files/z z.jpg"), fs::remove(volumeTrash + "/info/z z.jpg.trashinfo");
}
