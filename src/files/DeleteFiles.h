#pragma once
// Delete without a window: the question it asks, and the deletion itself, which puts each file
// into the freedesktop trash of its volume (so a file manager can restore it) or removes it for
// good. Interface thread or any other; no dialogs here, the caller asks the questions.

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace pictaro {

// The confirmation for `count` files, built piece by piece through `translate`. One file is
// named with its full path; more are counted. `toTrash` chooses the wording.
QString deleteQuestion(const std::function<QString(const QString&)>& translate, int count, const std::string& path,
                       bool toTrash);

struct TDeleteFailure {
  std::string path;
  std::string reason;  // the system's text for what went wrong
};

// Where each file went.
struct TDeleteOutcome {
  std::vector<std::string> trashed;
  std::vector<std::string> removed;  // deleted for good
  std::vector<std::string> kept;     // could not go to the trash and the user kept them
  std::vector<TDeleteFailure> failed;
};

struct TDeleteSteps {
  // Moves one file into the trash; false when it cannot go there. Defaults to the desktop's
  // trash of the file's volume (files/Trash.h).
  std::function<bool(const std::string&)> trash;
  // Asked once with the files that could not go to the trash: true deletes them for good.
  std::function<bool(const std::vector<std::string>&)> deletePermanently;
};

// Deletes `files` in their order: into the trash when `toTrash`, else for good. A file that is
// already gone counts as deleted.
TDeleteOutcome deleteFiles(const std::vector<std::string>& files, bool toTrash, const TDeleteSteps& steps);

}  // namespace pictaro
