#pragma once
// A read-only view of a whole file (memory-mapped; empty files give an empty view).

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictaro {

class MappedFile {
 public:
  // Raises IEReadError "Cannot read file "<path>". <reason>" when the file cannot be opened.
  explicit MappedFile(const std::string& fileName);
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // The file as it was opened: inode, size and modification time in nanoseconds.
  struct Identity {
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
  };
  const Identity& identity() const { return m_identity; }
  // The same of a file by name; all zero when it cannot be looked at.
  static Identity identityOf(const std::string& fileName);

  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }

 private:
  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  void* m_map = nullptr;
  Identity m_identity;
};

}  // namespace pictaro
