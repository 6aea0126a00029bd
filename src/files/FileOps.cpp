#include "files/FileOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace pictaro {

namespace {

FileOpResult failure(int error, std::string step, std::string path) {
  return {error, std::move(step), std::move(path)};
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  // Closes now and returns close's errno (0 when it went well): a failed close can mean lost data.
  int reset() {
    int error = 0;
    if (m_fd >= 0 && ::close(m_fd) != 0) error = errno;
    m_fd = -1;
    return error;
  }

 private:
  int m_fd;
};

// The copy's temporary file: hidden, beside the destination, removed unless kept.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : m_folder(folderOf(target)), m_name(nameOf(target)) {}
  ~TempFile() {
    if (!m_path.empty() && !m_kept) ::unlink(m_path.c_str());
  }
  // Opens a fresh name with O_EXCL, so no other file is ever reused or truncated.
  int open(mode_t mode) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(random() & 0xffffffffffffULL));
      std::string path = m_folder + "/." + m_name.substr(0, 200) + ".pictaro-" + suffix;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0) {
        m_path = std::move(path);
        return fd;
      }
      if (errno != EEXIST) {
        m_path.clear();
        m_failedPath = std::move(path);
        return -1;
      }
    }
    errno = EEXIST;
    return -1;
  }
  const std::string& path() const { return m_path.empty() ? m_failedPath : m_path; }
  void keep() { m_kept = true; }

 private:
  std::string m_folder;
  std::string m_name;
  std::string m_path;
  std::string m_failedPath;
  bool m_kept = false;
};

// Copies every byte of `in` into `out`: in the kernel where it can (a reflink on file systems
// that share blocks), else through a buffer.
int copyBytes(int in, int out, std::int64_t size, const CopyProgress& progress) {
  constexpr std::size_t kChunk = 8 << 20;
  std::int64_t done = 0;
  bool kernel = true;
  std::vector<char> buffer;
  while (true) {
    ssize_t n = -1;
    if (kernel) {
      n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && done == 0) {
        kernel = false;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
    } else {
      if (buffer.empty()) buffer.resize(1 << 20);
      n = ::read(in, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -errno;  // negative: the source failed, not the destination
      for (ssize_t written = 0; written < n;) {
        const ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        written += w;
      }
    }
    if (n == 0) break;
    done += n;
    if (progress) progress(done);
  }
  // A file that shrank or grew while it was copied is not the file the user chose.
  if (done != size) return EAGAIN;
  return 0;
}

void syncFolder(const std::string& folder) {
  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::string FileOpResult::describe() const {
  if (ok()) return {};
  return step + " " + path + ": " + (message.empty() ? std::string(std::strerror(error)) : message);
}

FileOpResult renameFile(const std::string& from, const std::string& to, TReplace replace) {
  if (replace == TReplace::Overwrite) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno, "rename", from);
    return {};
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return failure(errno, "rename", errno == EEXIST ? to : from);
  // A file system without the no-replace flag: a hard link cannot take an existing name either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      const int error = errno;
      ::unlink(to.c_str());
      return failure(error, "rename", from);
    }
    return {};
  }
  if (errno == EEXIST) return failure(EEXIST, "rename", to);
  // Nor hard links (FAT, some network shares): check, then rename; only a race can lose here.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return failure(EEXIST, "rename", to);
  if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno, "rename", from);
  return {};
}

FileOpResult copyFile(const std::string& from, const std::string& to, TReplace replace, const CopyProgress& progress,
                      bool durable) {
  const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failure(errno, "read", from);
  struct stat source {};
  if (::fstat(in.get(), &source) != 0) return failure(errno, "read", from);
  if (!S_ISREG(source.st_mode)) return failure(EISDIR, "read", from);
  struct stat existing {};
  const bool replacing = ::lstat(to.c_str(), &existing) == 0;
  if (replacing && replace == TReplace::Refuse) return failure(EEXIST, "create", to);
  const bool durableCopy = durable || replacing;

  TempFile temp(to);
  Fd out(temp.open(0600));
  if (out.get() < 0) return failure(errno, "create", temp.path());
  if (const int error = copyBytes(in.get(), out.get(), source.st_size, progress); error != 0)
    return error < 0 ? failure(-error, "read", from) : failure(error, "write", to);
  // The copy keeps what a file manager's copy keeps: the permission bits and the dates.
  ::fchmod(out.get(), source.st_mode & 07777);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  ::futimens(out.get(), times);
  if (durableCopy && ::fsync(out.get()) != 0) return failure(errno, "write", to);
  if (const int error = out.reset(); error != 0) return failure(error, "write", to);

  if (const FileOpResult placed = renameFile(temp.path(), to, replace); !placed.ok())
    return failure(placed.error, "replace", to);
  temp.keep();
  if (durableCopy) syncFolder(folderOf(to));
  return {};
}

FileOpResult moveFile(const std::string& from, const std::string& to, TReplace replace, const CopyProgress& progress) {
  struct stat source {};
  if (::lstat(from.c_str(), &source) != 0) return failure(errno, "read", from);
  if (S_ISDIR(source.st_mode)) return failure(EISDIR, "read", from);
  const FileOpResult renamed = renameFile(from, to, replace);
  if (renamed.ok()) {
    syncFolder(folderOf(to));
    if (progress) progress(source.st_size);
    return {};
  }
  if (renamed.error != EXDEV) return renamed;
  // Another file system: the source goes only once its copy stands complete at the destination.
  if (FileOpResult copied = copyFile(from, to, replace, progress, true); !copied.ok()) return copied;
  if (::unlink(from.c_str()) != 0) return failure(errno, "remove source", from);
  syncFolder(folderOf(from));
  return {};
}

std::optional<std::string> badFileNameReason(const std::string& name) {
  if (name.empty()) return std::string("The name is empty.");
  if (name == "." || name == "..") return std::string("The name cannot be \".\" or \"..\".");
  if (name.find('/') != std::string::npos) return std::string("A file name cannot contain \"/\".");
  if (name.find('\0') != std::string::npos) return std::string("A file name cannot contain a NUL character.");
  return std::nullopt;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t fileSizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

}  // namespace pictaro
