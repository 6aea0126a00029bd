#pragma once
// The desktop's trash as file managers keep it (the freedesktop.org trash), through GIO, the
// desktop's own implementation: a file on the home volume goes to $XDG_DATA_HOME/Trash
// (~/.local/share/Trash), a file on another volume to that volume's .Trash/$UID or .Trash-$UID.
// Each file lands in files/ with a .trashinfo in info/ telling where it came from and when it
// was deleted, so a file manager can put it back. No Qt; any thread.
//
// GIO reads $HOME and $XDG_DATA_HOME once, at its first use in the process; changing them
// later does not move the trash.

#include <string>

#include "files/FileOps.h"

namespace pictaro {

// Moves the file at the absolute `path` into the trash of its volume. Fails, leaving the file
// where it is, when that volume has no trash that can be used (it is never copied to another
// volume's trash); the result then carries GIO's message as well as an errno-like code.
FileOpResult moveToTrash(const std::string& path);

}  // namespace pictaro
