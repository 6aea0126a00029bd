#include "browse/FolderScan.h"

#include <filesystem>
#include <map>

#include "imaging/io/FormatRegistry.h"

namespace pictaro {

std::string normaliseFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  const char last = folder.back();
#ifdef _WIN32
  if (last == ':' || last == '\\' || last == '/') return folder;
  if (folder.size() == 1) return folder + ":\\";
  return folder + "\\";
#else
  if (last == kFolderSeparator) return folder;
  return folder + kFolderSeparator;
#endif
}

std::string fileNamePart(const std::string& path) {
#ifdef _WIN32
  const std::size_t pos = path.find_last_of("/\\:");
#else
  const std::size_t pos = path.rfind(kFolderSeparator);
#endif
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::vector<std::string> scanFolder(const std::string& normalisedFolder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  if (normalisedFolder.empty()) return files;

  std::error_code ec;
  fs::directory_iterator it(fs::path(normalisedFolder), fs::directory_options::skip_permission_denied, ec);
  if (ec) return files;

  // The format check looks at the extension only, and a folder holds few distinct ones, so each
  // is asked once per scan rather than once per file.
  std::map<std::string, bool> knownByExtension;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // The listing's own file type answers this without a stat, except for links.
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;

    std::string full = normalisedFolder + name;
    const std::string ext = IEExtractFileExtW(full, true);
    auto known = knownByExtension.find(ext);
    if (known == knownByExtension.end()) known = knownByExtension.emplace(ext, IsKnownFormat(full)).first;
    if (known->second) files.push_back(std::move(full));
  }
  return files;
}

}  // namespace pictaro
