#pragma once
// A scratch folder for the browsing tests, with files of chosen size and modification time.

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace pictaro::test {

class BrowseTestDir {
 public:
  // `tag` becomes part of the folder name, so a test can put awkward characters in every path.
  explicit BrowseTestDir(const std::string& tag = "browse") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("pictaro-" + tag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_folder = pattern + "/";
  }
  ~BrowseTestDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  BrowseTestDir(const BrowseTestDir&) = delete;
  BrowseTestDir& operator=(const BrowseTestDir&) = delete;

  // The folder with its trailing separator, as the scan returns paths.
  const std::string& folder() const { return m_folder; }
  std::string path(const std::string& name) const { return m_folder + name; }

  std::string touch(const std::string& name, std::uintmax_t size = 0) const {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary).close();
    std::filesystem::resize_file(p, size);
    return p;
  }

  // A file whose modification time is the given local date and time.
  std::string touchAt(const std::string& name, int year, int month, int day, int hour, int minute,
                      std::uintmax_t size = 0) const {
    const std::string p = touch(name, size);
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    return p;
  }

 private:
  std::string m_folder;
};

}  // namespace pictaro::test
