#pragma once
// The question a copy asks when its destination name is taken, and the answers to it. The
// replace dialog (TFormFileReplace) asks it in the window; tests answer it from a script.

#include <string>

namespace pictaro {

// What the replace dialog shows: the incoming file and the one already there, the folder lines
// of both sides (full folders; the dialog shortens them to its width) and the file name both
// sides show, which is also the "Rename to" field's starting text.
struct TReplaceQuestion {
  std::string sourcePath;         // the incoming file ("With file : ")
  std::string destinationPath;    // the file already there ("Replace file : ")
  std::string sourceFolder;       // PathOld
  std::string destinationFolder;  // PathNew
  std::string fileName;           // FileNameOld and FileNameNew, and Edit1 at the start
};

enum class TReplaceChoice {
  Overwrite,  // OK: replace this file
  All,        // replace this one and every further clash of the command without asking
  RenameTo,   // copy under `renameTo` in the destination folder instead
  Skip,       // leave this file alone, go on with the others
  Cancel,     // stop: files already handled stay handled, the rest are left alone
};

struct TReplaceAnswer {
  TReplaceChoice choice = TReplaceChoice::Cancel;
  std::string renameTo = {};  // the "Rename to" field as typed (only for RenameTo)
};

}  // namespace pictaro
