#pragma once
// The replace dialog: the file already at the destination and the incoming one side by side,
// with "Rename to", OK, "&All", "&Skip" and Cancel. Interface thread only.

#include "files/ReplaceQuestion.h"

class QWidget;

namespace pictaro {

class TLangChanger;

// Shows the dialog for `question` modally over `parent`, translated by `lang` when given, and
// returns the user's answer (closing it by its title bar is Cancel).
TReplaceAnswer askFileReplace(QWidget* parent, const TLangChanger* lang, const TReplaceQuestion& question);

}  // namespace pictaro
