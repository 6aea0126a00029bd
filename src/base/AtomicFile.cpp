#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

namespace pictaro::base {

namespace {

namespace fs = std::filesystem;

// The file a name stands for: a link (or a chain of links) is followed to its end, even when
// that end does not exist yet (the system's own resolving stops at a missing file). A loop is
// left at the system's limit and then fails as the system says when it is opened.
fs::path realTarget(fs::path name) {
  constexpr int kMaxLinks = 40;
  std::error_code ec;
  for (int hop = 0; hop < kMaxLinks && fs::is_symlink(name, ec); ++hop) {
    const fs::path next = fs::read_symlink(name, ec);
    if (ec) break;
    name = next.is_absolute() ? next : name.parent_path() / next;
  }
  return name;
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

AtomicWriteResult WriteFileAtomic(const std::string& fileName, const void* data, std::size_t size, mode_t newFileMode) {
  const fs::path target = realTarget(fileName);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return {EISDIR, "create", target.string()};

  // open() applies the umask to a new file's mode; an existing file's bits are set below.
  std::random_device random;
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tempName = (folder / ("." + target.filename().string() + ".tmp" + std::to_string(random() % 1000000))).string();
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
    if (fd < 0 && errno != EEXIST) return {errno, "create", tempName};
  }
  if (fd < 0) return {EEXIST, "create", tempName};

  const auto fail = [&](const char* step, int error, const std::string& path) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempName.c_str());
    return AtomicWriteResult{error, step, path};
  };
  if (exists && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) return fail("write", errno, tempName);
  if (!writeAll(fd, data, size)) return fail("write", errno, tempName);
  // Some file systems cannot sync (EINVAL); their data is as safe as they make it.
  if (::fsync(fd) != 0 && errno != EINVAL) return fail("write", errno, tempName);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("write", errno, tempName);
  if (::rename(tempName.c_str(), target.c_str()) != 0) return fail("replace", errno, target.string());
  // The rename is done; a folder that cannot be synced changes nothing about that.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace pictaro::base
