/*
 * Gives read-only access to a whole file by opening it, recording its identity from fstat, and
 * mapping it privately with its pages read in up front. The descriptor is closed once the mapping
 * exists, since the mapping stays valid without it; the destructor unmaps.
 */
#include "imaging/io/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imaging/IEError.h"

namespace pictaro {

namespace {
[[noreturn]] void fail(const std::string& fileName, int err) {
  throw IEReadError("Cannot read file \"" + fileName + "\". " + std::strerror(err), std::strerror(err));
}
MappedFile::Identity identityFrom(const struct stat& st) {
  // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005.
  return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
}  // namespace

MappedFile::Identity MappedFile::identityOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return {};
  return identityFrom(st);
}

MappedFile::MappedFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(fileName, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fail(fileName, err);
  }
  // Opening a directory read-only can succeed, so it is refused here.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(fileName, EISDIR);
  }
  m_identity = identityFrom(st);
  m_size = static_cast<std::size_t>(st.st_size);
  // Mapping zero bytes fails, so an empty file keeps a null view of size 0.
  if (m_size > 0) {
    void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) {
      const int err = errno;
      ::close(fd);
      fail(fileName, err);
    }
    m_map = p;
    m_data = static_cast<const std::uint8_t*>(p);
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (m_map) ::munmap(m_map, m_size);
}

}  // namespace pictaro
