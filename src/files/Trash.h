#pragma once
// The desktop's trash as file managers keep it (the freedesktop.org trash): a file on the home
// volume goes to $XDG_DATA_HOME/Trash (~/.local/share/Trash), a file on another volume to that
// volume's .Trash/$UID (when the administrator set up a shared, sticky .Trash) or .Trash-$UID.
// Each file lands in files/ with a .trashinfo in info/ telling where it came from and when it
// was deleted, so a file manager can put it back. No Qt; any thread.

#include <string>

#include "files/FileOps.h"

namespace pictaro {

// Moves the file at the absolute `path` into the trash of its volume. Fails, leaving the file
// where it is, when that volume has no trash that can be used (it is never copied to another
// volume's trash).
FileOpResult moveToTrash(const std::string& path);

// `path` percent-encoded for a .trashinfo "Path=" line: every byte but letters, digits, "-._~"
// and "/" as %XX.
std::string trashInfoPath(const std::string& path);

}  // namespace pictaro
