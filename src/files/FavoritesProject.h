#pragma once
// The favourites list without windows: the project file it is saved to and read from, and which
// list entries a selection on the "Favorites" tab stands for. No Qt; any thread.
//
// A project file is plain text, one path per line, CR LF line ends, no header. A line is read in
// one of two forms: without a double quote it is one path as it stands, blanks and commas
// included; with one it is comma text (items separated by commas or blanks, an item may be
// enclosed in double quotes, "" inside quotes standing for one quote) whose first item is the
// path and whose other items are ignored.

#include <string>
#include <vector>

#include "files/FileOps.h"

namespace pictaro {

// The path one line of a project file gives (without its line end); empty when the line yields
// no item.
std::string projectLinePath(const std::string& line);

// The paths of a whole project file's bytes, in file order; lines may end in CR LF or LF.
std::vector<std::string> parseProject(const std::string& bytes);

// The bytes Save writes: each entry as its bare path, CR LF after each.
std::string projectText(const std::vector<std::string>& favorites);

// Reads the project file `file` into `paths`; on failure `paths` is left as it was.
FileOpResult readProjectFile(const std::string& file, std::vector<std::string>& paths);
// Writes `favorites` to `file` in one atomic replacement: on failure the old file stays.
FileOpResult writeProjectFile(const std::string& file, const std::vector<std::string>& favorites);

// The grid on the "Favorites" tab shows, in list order, the entries whose file existed when it
// was filled; `gridFiles` are the grid's paths. The positions in `favorites` of the thumbnails
// `selected` (grid indices), each once, highest first, so that erasing them in this order never
// shifts a position still to be erased.
std::vector<std::size_t> favoritePositions(const std::vector<std::string>& favorites,
                                           const std::vector<std::string>& gridFiles, const std::vector<int>& selected);

}  // namespace pictaro
