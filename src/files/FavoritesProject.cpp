/*
 * Converts a favourites list to and from project-file text, reads and writes that file, and maps a
 * selection on the favourites grid back to list entries. parseProject splits the bytes into lines
 * and passes each one to projectLinePath. readProjectFile collects every byte before it parses, so
 * a failed read leaves the caller's list untouched. writeProjectFile builds its text with
 * projectText and hands it to a single atomic write.
 */
#include "files/FavoritesProject.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "base/AtomicFile.h"

namespace pictaro {

namespace {

// c > 0 keeps bytes above 127 out (they are negative where char is signed), so non-ASCII path
// bytes stay inside an item.
bool isItemSeparator(char c) { return c == ',' || (c > 0 && c <= ' '); }

}  // namespace

std::string projectLinePath(const std::string& line) {
  if (line.find('"') == std::string::npos) return line;
  // Comma text: leading separators are skipped, then one item, quoted or bare.
  std::size_t at = 0;
  while (at < line.size() && isItemSeparator(line[at])) ++at;
  if (at == line.size()) return {};
  std::string item;
  // Quoted item: `"a ""b"" c",x` gives `a "b" c`. When the closing quote is missing, the item runs
  // to the end of the line.
  if (line[at] == '"') {
    for (++at; at < line.size(); ++at) {
      if (line[at] != '"') {
        item += line[at];
      } else if (at + 1 < line.size() && line[at + 1] == '"') {
        item += '"';
        ++at;
      } else {
        break;
      }
    }
    return item;
  }
  while (at < line.size() && !isItemSeparator(line[at])) item += line[at++];
  return item;
}

std::vector<std::string> parseProject(const std::string& bytes) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Every line adds one entry, so an empty line becomes an empty path. A final line end adds
    // nothing: for "a\r\n", start reaches the size and the loop stops.
    paths.push_back(projectLinePath(line));
    start = end + 1;
  }
  return paths;
}

std::string projectText(const std::vector<std::string>& favorites) {
  std::string text;
  // Paths are written as they stand, never quoted; an empty list gives empty text.
  for (const std::string& path : favorites) text += path + "\r\n";
  return text;
}

FileOpResult readProjectFile(const std::string& file, std::vector<std::string>& paths) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {errno, "read", file};
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // A read interrupted by a signal is retried, not reported.
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return {error, "read", file};
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // `paths` is assigned only here, once every byte has been read.
  paths = parseProject(bytes);
  return {};
}

FileOpResult writeProjectFile(const std::string& file, const std::vector<std::string>& favorites) {
  const std::string text = projectText(favorites);
  const base::AtomicWriteResult written = base::WriteFileAtomic(file, text.data(), text.size());
  if (!written.ok()) return {written.error, written.step, written.path};
  return {};
}

std::vector<std::size_t> favoritePositions(const std::vector<std::string>& favorites,
                                           const std::vector<std::string>& gridFiles,
                                           const std::vector<int>& selected) {
  // The grid is the list with the missing files left out, so walking both in step pairs each
  // thumbnail with its entry, repeats included.
  std::vector<std::size_t> entryOf(gridFiles.size(), favorites.size());
  std::size_t entry = 0;
  for (std::size_t thumb = 0; thumb < gridFiles.size(); ++thumb) {
    while (entry < favorites.size() && favorites[entry] != gridFiles[thumb]) ++entry;
    // Once the list runs out, the remaining thumbnails keep the value favorites.size(), which
    // means no entry, and are dropped below.
    if (entry == favorites.size()) break;
    entryOf[thumb] = entry++;
  }
  std::vector<std::size_t> positions;
  for (const int thumb : selected)
    if (thumb >= 0 && static_cast<std::size_t>(thumb) < entryOf.size() && entryOf[thumb] < favorites.size())
      positions.push_back(entryOf[thumb]);
  // unique needs equal positions to be adjacent, which the sort provides. Example: positions {2,
  // 0, 2} become {2, 2, 0}, then {2, 0}.
  std::sort(positions.begin(), positions.end(), std::greater<>());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

}  // namespace pictaro
