#pragma once
// Reading a folder into the list of its image files. No windows here; call from any thread.

#include <string>
#include <vector>

namespace pictaro {

// The separator that ends a normalised folder.
inline constexpr char kFolderSeparator = '/';

// The folder text with exactly one trailing separator, so that a file name can simply be
// appended: an empty text, or one that already ends with the separator, stays as it is; any
// other text gets the separator appended. On Windows a text ending in ":" also stays, and a
// single drive letter gets ":\" appended.
std::string normaliseFolder(const std::string& folder);

// The image files of a normalised folder, as full paths (folder + name as the listing reports
// it), in the order of the directory listing. Only regular files are seen (a link counts as what
// it points to); sub-folders, hidden files (names starting with ".") and special files are
// skipped, and a file is kept when IsKnownFormat accepts its path. Nothing is opened or stat'ed
// beyond what the listing needs. A folder that cannot be read, or an empty text, gives an
// empty list.
std::vector<std::string> scanFolder(const std::string& normalisedFolder);

// The file-name part of a path: what follows the last separator (on Windows also "\" or ":").
std::string fileNamePart(const std::string& path);

}  // namespace pictaro
