// Replacing files atomically: links, modes, and what a failure leaves behind.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/AtomicFile.h"
#include "base/Memory.h"

namespace fs = std::filesystem;
using namespace pictaro::base;

namespace {

// Gives each case a fresh directory from mkdtemp and deletes it with everything inside when the
// object goes out of scope, so entry counts from one case never carry into the next.
class Folder {
 public:
  Folder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
    // rather than a string literal.
    char name[] = "/tmp/pictaro-base-XXXXXX";
    m_path = ::mkdtemp(name);
  }
  ~Folder() {
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  fs::path operator/(const std::string& name) const { return m_path / name; }
  const fs::path& path() const { return m_path; }
  // Every entry of the folder and its sub-folders, links included.
  int entries() const {
    // recursive_directory_iterator does not follow directory links by default, so a link counts as
    // one entry, whatever it points to.
    return static_cast<int>(
        std::distance(fs::recursive_directory_iterator(m_path), fs::recursive_directory_iterator()));
  }

 private:
  fs::path m_path;
};

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int modeOf(const fs::path& p) {
  struct stat st {};
  // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. stat
  // follows links, so for a link this is its target's mode, and -1 when stat fails.
  return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// With the 022 umask the first test sets, the default 0666 yields 0644 on a newly created file.
AtomicWriteResult write(const fs::path& p, const std::string& text, mode_t mode = 0666) {
  return WriteFileAtomic(p.string(), text.data(), text.size(), mode);
}

}  // namespace

TEST(AtomicFile, ModesAndLinksFollowOnePolicy) {
  // The umask is fixed so the expected mode of a new file is known: 0666 & ~022 = 0644, and 0600
  // stays 0600. It is restored after the loop.
  const mode_t oldMask = ::umask(022);
  struct Case {
    const char* name;
    std::function<fs::path(const Folder&)> prepare;  // returns the name to write to
    fs::path real;                                   // the file that must hold the text
    mode_t requested;                                // the mode asked for a new file
    int mode;                                        // the mode the file ends with
  };
  const Case cases[] = {
      {"new file: the caller's mode under the umask", [](const Folder& f) { return f / "new"; }, "new", 0666, 0644},
      {"new private file", [](const Folder& f) { return f / "private"; }, "private", 0600, 0600},
      {"existing file keeps its mode",
       [](const Folder& f) {
         writeText(f / "old", "old text");
         ::chmod((f / "old").c_str(), 0640);
         return f / "old";
       },
       "old", 0600, 0640},
      {"a link stays a link and its file is replaced",
       [](const Folder& f) {
         fs::create_directory(f / "real");
         writeText(f / "real/file", "old text");
         ::chmod((f / "real/file").c_str(), 0604);
         fs::create_symlink(f / "real/file", f / "link");
         return f / "link";
       },
       "real/file", 0600, 0604},
      {"a dangling link gets its file",
       [](const Folder& f) {
         // A relative link target resolves against the link's own folder, so the write must create
         // f / "target".
         fs::create_symlink("target", f / "link");
         return f / "link";
       },
       "target", 0644, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    const fs::path name = c.prepare(f);
    // The expected count is one higher when the real file does not exist yet. For the dangling
    // link, 1 entry (the link) + 1 = 2, which is the link and its new target. Any leftover
    // temporary would push the count above this.
    const int before = f.entries() + (fs::exists(f / c.real) ? 0 : 1);
    const AtomicWriteResult r = write(name, "new text", c.requested);
    ASSERT_TRUE(r.ok()) << r.step << " " << r.path << ": " << r.error;
    EXPECT_EQ(readText(f / c.real), "new text");
    EXPECT_EQ(modeOf(f / c.real), c.mode);
    // When the written name differs from the real file, it was a link, and the link itself must
    // survive rather than be replaced by a plain file.
    if (name != f / c.real) {
      EXPECT_TRUE(fs::is_symlink(name));
    }
    EXPECT_EQ(f.entries(), before) << "a temporary file was left behind";
  }
  ::umask(oldMask);
}

TEST(AtomicFile, FailuresLeaveTheOldFileAndNoTemporary) {
  Folder f;
  writeText(f / "old", "old text");
  writeText(f / "plain", "x");
  fs::create_directory(f / "folder");
  fs::create_symlink(f / "missing/file", f / "link-nowhere");
  struct Case {
    const char* name;
    fs::path target;
    int error;
    const char* step;
  };
  const Case cases[] = {
      {"a folder is never replaced", f / "folder", EISDIR, "create"},
      {"missing folder", f / "no/such/file", ENOENT, "create"},
      {"a file where a folder should be", f / "plain/file", ENOTDIR, "create"},
      {"a link into a missing folder", f / "link-nowhere", ENOENT, "create"},
  };
  // Counted once before the loop: no failing case may add or remove any entry.
  const int before = f.entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AtomicWriteResult r = write(c.target, "new text");
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.step, c.step);
    EXPECT_EQ(f.entries(), before);
  }
  EXPECT_TRUE(fs::is_symlink(f / "link-nowhere"));

  // A write that fails half-way (the file-size limit stands in for a full disk).
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGXFSZ is ignored just above, so a write past the soft size limit fails with EFBIG instead of
  // ending the test process.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // A 4-byte soft limit makes the 28-byte text fail part-way, after the file was opened.
  small.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const AtomicWriteResult r = write(f / "old", "a text longer than the limit");
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(r.error, EFBIG);
  EXPECT_EQ(r.step, "write");
  // Both the old content and the unchanged entry count must hold after the failed write.
  EXPECT_EQ(readText(f / "old"), "old text");
  EXPECT_EQ(f.entries(), before);
}

TEST(Memory, BlocksAreZeroedOnBothSidesOfTheHugePageSize) {
  for (const std::size_t bytes :
       {std::size_t(1), std::size_t(4096), kHugePageBytes - 1, kHugePageBytes, kHugePageBytes * 3 + 17}) {
    SCOPED_TRACE(bytes);
    MemoryBlock block = AllocateZeroed(bytes);
    ASSERT_TRUE(block);
    bool zero = true;
    // Checks every 997th byte plus the last one, not every byte, to keep the large cases quick.
    for (std::size_t i = 0; i < bytes; i += 997) zero &= block[i] == 0;
    EXPECT_TRUE(zero && block[bytes - 1] == 0);
    block[0] = block[bytes - 1] = 0xAB;  // the whole block is writable
    // A nonzero mappedBytes in the deleter marks a mapped block, and that must happen exactly from
    // kHugePageBytes upward.
    const bool mapped = block.get_deleter().mappedBytes != 0;
    EXPECT_EQ(mapped, bytes >= kHugePageBytes);
    // A mapped block starts on a 2 MiB boundary, so the kernel can back it with huge pages.
    if (mapped) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % (std::size_t(2) << 20), 0u);
    }
  }
}
